#pragma once
#include <vector>

#include "engine/Platform.h"
#include "platform/win32/Win32Com.h"

struct IXMLDOMDocument2;
struct IXMLDOMNode;

namespace pelivar {

// The system's MSXML parser through COM (DOMDocument 6.0, else 3.0).
class MsXmlDocument : public XmlDocument {
public:
    MsXmlDocument();
    ~MsXmlDocument() override;
    MsXmlDocument(const MsXmlDocument&) = delete;
    MsXmlDocument& operator=(const MsXmlDocument&) = delete;

    bool Load(const std::string& fileName) override;
    void Close() override;
    XmlNode TopNode(const std::string& name) const override;
    std::size_t ChildCount(XmlNode node) const override;
    XmlNode Child(XmlNode node, std::size_t index) const override;
    std::optional<std::string> Attribute(XmlNode node, const std::string& name) const override;
    std::optional<std::string> SingleText(XmlNode node) const override;
    std::string LoadError() const override { return m_loadError; }

private:
    // Keeps node until Close, which ends the handle's life.
    XmlNode Keep(ComPtr<IXMLDOMNode> node) const;

    ComPtr<IXMLDOMDocument2> m_document;
    bool m_comStarted = false;
    bool m_loaded = false;
    std::string m_loadError;
    mutable std::vector<ComPtr<IXMLDOMNode>> m_nodes;
    // The child Child returned last, so that the next one is its sibling.
    mutable XmlNode m_cursorParent = nullptr;
    mutable std::size_t m_cursorIndex = 0;
    mutable XmlNode m_cursorChild = nullptr;
};

}  // namespace pelivar
