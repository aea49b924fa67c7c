#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <memory>

#include "engine/Platform.h"

namespace pelivar {

// The rates document read with pugixml. The document is read on every click, so what can be
// kept between loads is: the buffer the document parses in place, and the open file, which is
// read afresh each time and reopened when the path names another file.
class PugiXmlDocument : public XmlDocument {
public:
    PugiXmlDocument() = default;
    PugiXmlDocument(const PugiXmlDocument&) = delete;
    PugiXmlDocument& operator=(const PugiXmlDocument&) = delete;
    ~PugiXmlDocument() override;

    bool Load(const std::string& fileName) override;
    void Close() override;
    XmlNode TopNode(const std::string& name) const override;
    std::size_t ChildCount(XmlNode node) const override;
    XmlNode Child(XmlNode node, std::size_t index) const override;
    std::optional<std::string> Attribute(XmlNode node, const std::string& name) const override;
    std::optional<std::string> SingleText(XmlNode node) const override;
    std::string LoadError() const override { return m_loadError; }

private:
    void Forget();
    bool ReadFile(const std::string& fileName);
    bool OpenFile(const std::string& fileName, std::size_t& size);
    void CloseFile();
    bool IsSingleRooted() const;

    pugi::xml_document m_document;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    int m_fd = -1;
    std::string m_fileName;
    std::string m_loadError;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    // Where the last Child call ended, so that walking the children in order costs O(1) a step.
    mutable XmlNode m_cursorParent = nullptr;
    mutable XmlNode m_cursor = nullptr;
    mutable std::size_t m_cursorIndex = 0;
};

}  // namespace pelivar
