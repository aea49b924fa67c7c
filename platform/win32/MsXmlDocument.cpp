#include "platform/win32/MsXmlDocument.h"

#include <windows.h>
#include <msxml2.h>

#include <algorithm>
#include <string>

#include "platform/win32/Win32Text.h"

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

IXMLDOMNode* NodeOf(XmlNode node)
{
    return static_cast<IXMLDOMNode*>(const_cast<void*>(node));
}

std::string TextOf(const Bstr& text)
{
    return NarrowText(text.Get(), text.Length());
}

// The text of a VARIANT that holds one, else nothing.
std::optional<std::string> TextOf(const Variant& value)
{
    if (value.Get().vt != VT_BSTR)
        return std::nullopt;
    return NarrowText(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
}

void SetProperty(IXMLDOMDocument2* document, const wchar_t* name, bool value)
{
    Variant setting;
    setting.Get().vt = VT_BOOL;
    setting.Get().boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    // Older parsers reject some names; the defaults then apply.
    document->setProperty(Bstr(name).Get(), setting.Get());
}

ComPtr<IXMLDOMDocument2> CreateDocument()
{
    ComPtr<IXMLDOMDocument2> document;
    for (const GUID& id : {DomDocument60, DomDocument30}) {
        if (SUCCEEDED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, DocumentInterface, document.OutVoid())))
            break;
    }
    if (!document)
        return document;
    document->put_async(VARIANT_FALSE);
    document->put_preserveWhiteSpace(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    // No DTD at all: no entity can expand or reach outside the file.
    SetProperty(document.Get(), L"ProhibitDTD", true);
    SetProperty(document.Get(), L"ResolveExternals", false);
    SetProperty(document.Get(), L"ValidateOnParse", false);
    SetProperty(document.Get(), L"AllowDocumentFunction", false);
    SetProperty(document.Get(), L"AllowXsltScript", false);
    return document;
}

// Without the line end and the full stop that the parser's messages carry.
std::string WithoutFullStop(std::string words)
{
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    return words;
}

// The file's bytes as a byte array; the parser finds the encoding itself. why says what went wrong.
bool ReadFileBytes(const std::string& fileName, Variant& bytes, std::string& why)
{
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '/', '\\');
    HANDLE file = CreateFileW(WidenText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = SystemErrorText(GetLastError());
        return false;
    }
    // A pipe or a device (NUL, COM1) would make the read wait for a writer.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        why = "not a regular file";
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= MaxFileSize;
    why = ok                   ? "the file could not be read"
          : size.QuadPart == 0 ? "the file is empty"
                               : "the file is larger than 256 MiB";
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
    bytes.Get().vt = VT_ARRAY | VT_UI1;
    bytes.Get().parray = array;
    return true;
}

// The parser's words for why a document was refused, with the line.
std::string ParseErrorText(IXMLDOMDocument2* document)
{
    ComPtr<IXMLDOMParseError> error;
    std::string why;
    if (document->get_parseError(error.Out()) == S_OK && error) {
        Bstr reason;
        long line = 0;
        error->get_reason(reason.Out());
        error->get_line(&line);
        why = WithoutFullStop(TextOf(reason));
        if (line > 0)
            why += " (line " + std::to_string(line) + ")";
    }
    return why.empty() ? "not well-formed XML" : why;
}

// Not every MSXML honours ProhibitDTD (Wine's does not), so a document that came through
// with a DTD is refused here: its entities may have been expanded.
bool HasDocumentType(IXMLDOMDocument2* document)
{
    ComPtr<IXMLDOMDocumentType> type;
    return document->get_doctype(type.Out()) == S_OK && type;
}

// Moves node on to its next sibling; empty at the end.
void MoveToNextSibling(ComPtr<IXMLDOMNode>& node)
{
    ComPtr<IXMLDOMNode> next;
    if (node->get_nextSibling(next.Out()) != S_OK)
        next.Reset();
    node = std::move(next);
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
    m_document.Reset();
    if (m_comStarted)
        CoUninitialize();
}

bool MsXmlDocument::Load(const std::string& fileName)
{
    Close();
    m_loadError.clear();
    // The bytes are read here rather than by the parser, so a name never turns into a download.
    Variant source;
    if (!m_document) {
        m_loadError = "no XML parser (MSXML) on this system";
        return false;
    }
    if (!ReadFileBytes(fileName, source, m_loadError))
        return false;
    VARIANT_BOOL parsed = VARIANT_FALSE;
    const HRESULT result = m_document->load(source.Get(), &parsed);
    if (result != S_OK || parsed != VARIANT_TRUE)
        m_loadError = ParseErrorText(m_document.Get());
    else if (HasDocumentType(m_document.Get()))
        m_loadError = "a document type declaration (DOCTYPE) is not accepted";
    m_loaded = m_loadError.empty();
    return m_loaded;
}

void MsXmlDocument::Close()
{
    m_nodes.clear();
    m_cursorParent = m_cursorChild = nullptr;
    m_loaded = false;
}

XmlNode MsXmlDocument::Keep(ComPtr<IXMLDOMNode> node) const
{
    return node ? m_nodes.emplace_back(std::move(node)).Get() : nullptr;
}

XmlNode MsXmlDocument::TopNode(const std::string& name) const
{
    if (!m_loaded)
        return nullptr;
    ComPtr<IXMLDOMNode> node;
    if (m_document->get_firstChild(node.Out()) != S_OK)
        node.Reset();
    for (; node; MoveToNextSibling(node)) {
        DOMNodeType type = NODE_INVALID;
        // The document type node carries the root element's name but is no content.
        if (node->get_nodeType(&type) != S_OK || type == NODE_DOCUMENT_TYPE)
            continue;
        Bstr qualified;
        Bstr local;
        node->get_nodeName(qualified.Out());
        node->get_baseName(local.Out());
        if (TextOf(local) == name || TextOf(qualified) == name)
            return Keep(std::move(node));
    }
    return nullptr;
}

std::size_t MsXmlDocument::ChildCount(XmlNode node) const
{
    ComPtr<IXMLDOMNodeList> children;
    if (!node || NodeOf(node)->get_childNodes(children.Out()) != S_OK || !children)
        return 0;
    long count = 0;
    children->get_length(&count);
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
    ComPtr<IXMLDOMNode> child;
    std::size_t position = 0;
    if (node == m_cursorParent && m_cursorChild && index > m_cursorIndex) {
        NodeOf(m_cursorChild)->AddRef();
        child = ComPtr<IXMLDOMNode>(NodeOf(m_cursorChild));
        position = m_cursorIndex;
    } else if (NodeOf(node)->get_firstChild(child.Out()) != S_OK) {
        child.Reset();
    }
    for (; child && position < index; ++position)
        MoveToNextSibling(child);
    if (!child)
        return nullptr;
    m_cursorParent = node;
    m_cursorIndex = index;
    m_cursorChild = Keep(std::move(child));
    return m_cursorChild;
}

std::optional<std::string> MsXmlDocument::Attribute(XmlNode node, const std::string& name) const
{
    ComPtr<IXMLDOMElement> element;
    if (!node || FAILED(NodeOf(node)->QueryInterface(ElementInterface, element.OutVoid())))
        return std::nullopt;
    Variant value;
    // An absent attribute comes back as S_FALSE with a null value.
    if (element->getAttribute(Bstr(WidenText(name).c_str()).Get(), &value.Get()) != S_OK)
        return std::nullopt;
    return TextOf(value);
}

std::optional<std::string> MsXmlDocument::SingleText(XmlNode node) const
{
    DOMNodeType type = NODE_INVALID;
    if (!node || NodeOf(node)->get_nodeType(&type) != S_OK || type != NODE_ELEMENT)
        return std::nullopt;
    ComPtr<IXMLDOMNode> child;
    if (NodeOf(node)->get_firstChild(child.Out()) != S_OK || !child)
        return std::nullopt;
    ComPtr<IXMLDOMNode> second;
    const bool alone = child->get_nextSibling(second.Out()) != S_OK || !second;
    if (!alone || child->get_nodeType(&type) != S_OK || (type != NODE_TEXT && type != NODE_CDATA_SECTION))
        return std::nullopt;
    Variant value;
    if (child->get_nodeValue(&value.Get()) != S_OK)
        return std::nullopt;
    return TextOf(value);
}

}  // namespace pelivar
