#include "platform/win32/Win32Accessible.h"

#include <atomic>

#include "platform/win32/Win32Com.h"

namespace pelivar {

namespace {

class Win32Accessible final : public IAccessible {
public:
    Win32Accessible(HWND window, AccessibleItems items, std::function<long()> focused, ComPtr<IAccessible> standard)
        : m_window(window), m_items(std::move(items)), m_focused(std::move(focused)), m_standard(std::move(standard))
    {
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: assistive technology calls IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!parent)
            return E_POINTER;
        if (!IsWindow(m_window))
            return RPC_E_DISCONNECTED;
        return AccessibleObjectFromWindow(m_window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                          reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!count)
            return E_POINTER;
        if (m_standard)
            return m_standard->get_accChildCount(count);
        const std::vector<AccessibleItem> items = m_items();
        *count = items.empty() ? 0 : static_cast<long>(items.size() - 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (m_standard)
            return m_standard->get_accChild(child, object);
        // The parts are simple children: the window's object answers for them by their ids.
        return Item(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (m_standard && !IsSelf(child))
            return m_standard->get_accName(child, name);
        return Text(child, name, &AccessibleItem::name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        if (m_standard)
            return m_standard->get_accValue(child, value);
        return Text(child, value, &AccessibleItem::value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (m_standard)
            return m_standard->get_accDescription(child, description);
        return Text(child, description, &AccessibleItem::description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (m_standard)
            return m_standard->get_accRole(child, role);
        return Number(child, role, &AccessibleItem::role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (m_standard)
            return m_standard->get_accState(child, state);
        return Number(child, state, &AccessibleItem::state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override
    {
        if (help)
            *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long*) override
    {
        if (file)
            *file = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        if (m_standard)
            return m_standard->get_accKeyboardShortcut(child, shortcut);
        if (shortcut)
            *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (!focus)
            return E_POINTER;
        if (m_standard)
            return m_standard->get_accFocus(focus);
        VariantInit(focus);
        const long focused = m_focused ? m_focused() : -1;
        if (focused < 0 || GetFocus() != m_window)
            return S_FALSE;
        focus->vt = VT_I4;
        focus->lVal = focused;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (selection)
            VariantInit(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        if (m_standard)
            return m_standard->get_accDefaultAction(child, action);
        if (action)
            *action = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return m_standard ? m_standard->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        if (m_standard)
            return m_standard->accLocation(left, top, width, height, child);
        const std::optional<AccessibleItem> item = Item(child);
        if (!item)
            return E_INVALIDARG;
        *left = item->screen.left;
        *top = item->screen.top;
        *width = item->screen.right - item->screen.left;
        *height = item->screen.bottom - item->screen.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        if (m_standard)
            return m_standard->accNavigate(direction, start, end);
        if (end)
            VariantInit(end);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        if (!child)
            return E_POINTER;
        if (m_standard)
            return m_standard->accHitTest(x, y, child);
        VariantInit(child);
        const std::vector<AccessibleItem> items = m_items();
        const POINT at{x, y};
        for (std::size_t i = items.size(); i-- > 0;) {
            if (PtInRect(&items[i].screen, at)) {
                child->vt = VT_I4;
                child->lVal = static_cast<long>(i);
                return S_OK;
            }
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return m_standard ? m_standard->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

private:
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    std::optional<AccessibleItem> Item(const VARIANT& child) const
    {
        if (child.vt != VT_I4 || child.lVal < 0 || !IsWindow(m_window))
            return std::nullopt;
        std::vector<AccessibleItem> items = m_items();
        if (static_cast<std::size_t>(child.lVal) >= items.size())
            return std::nullopt;
        return std::move(items[static_cast<std::size_t>(child.lVal)]);
    }

    HRESULT Text(const VARIANT& child, BSTR* text, std::wstring AccessibleItem::*field) const
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        const std::optional<AccessibleItem> item = Item(child);
        if (!item)
            return E_INVALIDARG;
        if (((*item).*field).empty())
            return S_FALSE;
        *text = SysAllocString(((*item).*field).c_str());
        return *text ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT Number(const VARIANT& child, VARIANT* number, long AccessibleItem::*field) const
    {
        if (!number)
            return E_POINTER;
        VariantInit(number);
        const std::optional<AccessibleItem> item = Item(child);
        if (!item)
            return E_INVALIDARG;
        number->vt = VT_I4;
        number->lVal = (*item).*field;
        return S_OK;
    }

    std::atomic<ULONG> m_references{1};
    HWND m_window;
    AccessibleItems m_items;
    std::function<long()> m_focused;
    ComPtr<IAccessible> m_standard;
};

}  // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, AccessibleItems items, std::function<long()> focused,
                        bool standardFirst)
{
    ComPtr<IAccessible> standard;
    if (standardFirst && FAILED(CreateStdAccessibleObject(window, static_cast<LONG>(OBJID_CLIENT),
                                                          __uuidof(IAccessible), standard.OutVoid())))
        return 0;
    ComPtr<IAccessible> object(new Win32Accessible(window, std::move(items), std::move(focused), std::move(standard)));
    return LresultFromObject(__uuidof(IAccessible), wParam, object.Get());
}

}  // namespace pelivar
