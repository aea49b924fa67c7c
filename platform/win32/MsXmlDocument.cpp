#include "MsXmlDocument.h"

#include <windows.h>
#include <msxml2.h>
#include <oleauto.h>

#include <algorithm>
#include <string>

#include "Win32Text.h"

namespace pelivar {

namespace {

// MSXML 6.0 keeps DTDs off by default; 3.0 ships with every Windows as the fallback.
// (MinGW's msxml2.h declares no __uuidof for these, so the identifiers are spelled out.)
constexpr GUID DomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
constexpr GUID DomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
constexpr GUID DocumentInterface = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
constexpr GUID ElementInterface = {0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// The largest file handed to the parser; a rates document is a few kilobytes.
constexpr LONGLONG MaxFileSize = 256LL * 1024 * 1024;

IXMLDOMNode* NodeOf(XmlNode node) { return static_cast<IXMLDOMNode*>(const_cast<void*>(node)); }

template <typename T>
void Release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

std::string TakeText(BSTR text)
{
    std::string result = NarrowText(text, text ? SysStringLen(text) : 0);
    SysFreeString(text);
    return result;
}

void SetProperty(IXMLDOMDocument2* document, const wchar_t* name, bool value)
{
    VARIANT setting;
    VariantInit(&setting);
    setting.vt = VT_BOOL;
    setting.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    BSTR property = SysAllocString(name);
    // Older parsers reject some names; the defaults then apply.
    document->setProperty(property, setting);
    SysFreeString(property);
}

IXMLDOMDocument2* CreateDocument()
{
    IXMLDOMDocument2* document = nullptr;
    for (const GUID& id : {DomDocument60, DomDocument30}) {
        if (SUCCEEDED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, DocumentInterface,
                                       reinterpret_cast<void**>(&document))))
            break;
        document = nullptr;
    }
    if (!document)
        return nullptr;
    document->put_async(VARIANT_FALSE);
    document->put_preserveWhiteSpace(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    // No DTD at all: no entity can expand or reach outside the file.
    SetProperty(document, L"ProhibitDTD", true);
    SetProperty(document, L"ResolveExternals", false);
    SetProperty(document, L"ValidateOnParse", false);
    SetProperty(document, L"AllowDocumentFunction", false);
    SetProperty(document, L"AllowXsltScript", false);
    return document;
}

// Without the line end and the full stop that the parser's messages carry.
std::string Trimmed(std::string words)
{
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    return words;
}

// The file's bytes as a byte array; the parser finds the encoding itself. why says what went wrong.
bool ReadFileBytes(const std::string& fileName, VARIANT& bytes, std::string& why)
{
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '/', '\\');
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = SystemErrorText(GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= MaxFileSize;
    why = ok ? "the file could not be read" : size.QuadPart == 0 ? "the file is empty" : "the file is larger than 256 MiB";
    SAFEARRAY* array = ok ? SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size.QuadPart)) : nullptr;
    void* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array, &data))) {
        DWORD total = 0;
        DWORD read = 0;
        while (total < size.QuadPart &&
               ReadFile(file, static_cast<char*>(data) + total, static_cast<DWORD>(size.QuadPart) - total, &read,
                        nullptr) &&
               read > 0)
            total += read;
        SafeArrayUnaccessData(array);
        ok = total == size.QuadPart;
    } else {
        ok = false;
    }
    CloseHandle(file);
    if (!ok) {
        if (array)
            SafeArrayDestroy(array);
        return false;
    }
    why.clear();
    VariantInit(&bytes);
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = array;
    return true;
}

// The parser's words for why a document was refused, with the line.
std::string ParseErrorText(IXMLDOMDocument2* document)
{
    IXMLDOMParseError* error = nullptr;
    std::string why;
    if (document->get_parseError(&error) == S_OK && error) {
        BSTR reason = nullptr;
        long line = 0;
        error->get_reason(&reason);
        error->get_line(&line);
        why = Trimmed(TakeText(reason));
        if (line > 0)
            why += " (line " + std::to_string(line) + ")";
        error->Release();
    }
    return why.empty() ? "not well-formed XML" : why;
}

// Not every MSXML honours ProhibitDTD (Wine's does not), so a document that came through
// with a DTD is refused here: its entities may have been expanded.
bool HasDocumentType(IXMLDOMDocument2* document)
{
    IXMLDOMDocumentType* type = nullptr;
    if (document->get_doctype(&type) != S_OK || !type)
        return false;
    type->Release();
    return true;
}

// The node after node, which is released; nullptr at the end.
IXMLDOMNode* NextSibling(IXMLDOMNode* node)
{
    IXMLDOMNode* next = nullptr;
    if (node->get_nextSibling(&next) != S_OK)
        next = nullptr;
    node->Release();
    return next;
}

}  // namespace

MsXmlDocument::MsXmlDocument()
{
    HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    m_comStarted = SUCCEEDED(started);
    m_document = CreateDocument();
}

MsXmlDocument::~MsXmlDocument()
{
    Close();
    Release(m_document);
    if (m_comStarted)
        CoUninitialize();
}

bool MsXmlDocument::Load(const std::string& fileName)
{
    Close();
    m_loadError.clear();
    // The bytes are read here rather than by the parser, so a name never turns into a download.
    VARIANT source;
    if (!m_document) {
        m_loadError = "no XML parser (MSXML) on this system";
        return false;
    }
    if (!ReadFileBytes(fileName, source, m_loadError))
        return false;
    VARIANT_BOOL parsed = VARIANT_FALSE;
    HRESULT result = m_document->load(source, &parsed);
    VariantClear(&source);
    if (result != S_OK || parsed != VARIANT_TRUE)
        m_loadError = ParseErrorText(m_document);
    else if (HasDocumentType(m_document))
        m_loadError = "a document type declaration (DOCTYPE) is not accepted";
    m_loaded = m_loadError.empty();
    return m_loaded;
}

void MsXmlDocument::Close()
{
    for (IXMLDOMNode*& node : m_nodes)
        Release(node);
    m_nodes.clear();
    m_cursorParent = m_cursorChild = nullptr;
    m_loaded = false;
}

XmlNode MsXmlDocument::Keep(IXMLDOMNode* node) const
{
    if (node)
        m_nodes.push_back(node);
    return node;
}

XmlNode MsXmlDocument::TopNode(const std::string& name) const
{
    if (!m_loaded)
        return nullptr;
    IXMLDOMNode* node = nullptr;
    if (m_document->get_firstChild(&node) != S_OK)
        node = nullptr;
    while (node) {
        DOMNodeType type = NODE_INVALID;
        // The document type node carries the root element's name but is no content.
        if (node->get_nodeType(&type) == S_OK && type != NODE_DOCUMENT_TYPE) {
            BSTR qualified = nullptr;
            BSTR local = nullptr;
            node->get_nodeName(&qualified);
            node->get_baseName(&local);
            const bool named = TakeText(qualified) == name;
            if (TakeText(local) == name || named)
                return Keep(node);
        }
        node = NextSibling(node);
    }
    return nullptr;
}

std::size_t MsXmlDocument::ChildCount(XmlNode node) const
{
    IXMLDOMNodeList* children = nullptr;
    if (!node || NodeOf(node)->get_childNodes(&children) != S_OK || !children)
        return 0;
    long count = 0;
    children->get_length(&count);
    children->Release();
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

XmlNode MsXmlDocument::Child(XmlNode node, std::size_t index) const
{
    if (!node)
        return nullptr;
    // Readers walk a node's children in order: the next one is the last one's sibling. A list's
    // item i would walk from the first child every time.
    if (node == m_cursorParent && index == m_cursorIndex)
        return m_cursorChild;
    IXMLDOMNode* child = nullptr;
    std::size_t position = 0;
    if (node == m_cursorParent && m_cursorChild && index > m_cursorIndex) {
        NodeOf(m_cursorChild)->AddRef();
        child = NodeOf(m_cursorChild);
        position = m_cursorIndex;
    } else if (NodeOf(node)->get_firstChild(&child) != S_OK) {
        child = nullptr;
    }
    for (; child && position < index; ++position)
        child = NextSibling(child);
    if (!child)
        return nullptr;
    m_cursorParent = node;
    m_cursorIndex = index;
    m_cursorChild = Keep(child);
    return m_cursorChild;
}

std::optional<std::string> MsXmlDocument::Attribute(XmlNode node, const std::string& name) const
{
    IXMLDOMElement* element = nullptr;
    if (!node || FAILED(NodeOf(node)->QueryInterface(ElementInterface, reinterpret_cast<void**>(&element))))
        return std::nullopt;
    std::wstring wideName = WidenText(name);
    BSTR attributeName = SysAllocString(wideName.c_str());
    VARIANT value;
    VariantInit(&value);
    HRESULT result = element->getAttribute(attributeName, &value);
    SysFreeString(attributeName);
    element->Release();
    std::optional<std::string> text;
    // An absent attribute comes back as S_FALSE with a null value.
    if (result == S_OK && value.vt == VT_BSTR)
        text = NarrowText(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return text;
}

std::optional<std::string> MsXmlDocument::SingleText(XmlNode node) const
{
    DOMNodeType type = NODE_INVALID;
    if (!node || NodeOf(node)->get_nodeType(&type) != S_OK || type != NODE_ELEMENT)
        return std::nullopt;
    IXMLDOMNode* child = nullptr;
    if (NodeOf(node)->get_firstChild(&child) != S_OK || !child)
        return std::nullopt;
    IXMLDOMNode* second = nullptr;
    const bool alone = child->get_nextSibling(&second) != S_OK || !second;
    Release(second);
    std::optional<std::string> text;
    if (alone && child->get_nodeType(&type) == S_OK && (type == NODE_TEXT || type == NODE_CDATA_SECTION)) {
        VARIANT value;
        VariantInit(&value);
        if (child->get_nodeValue(&value) == S_OK && value.vt == VT_BSTR)
            text = NarrowText(value.bstrVal, SysStringLen(value.bstrVal));
        VariantClear(&value);
    }
    Release(child);
    return text;
}

}  // namespace pelivar
