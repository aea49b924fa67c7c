#pragma once
#include <pugixml.hpp>

#include "Platform.h"

namespace pelivar {

class PugiXmlDocument : public XmlDocument {
public:
    bool Load(const std::string& fileName) override;
    void Close() override;
    XmlNode TopNode(const std::string& name) const override;
    std::size_t ChildCount(XmlNode node) const override;
    XmlNode Child(XmlNode node, std::size_t index) const override;
    std::optional<std::string> Attribute(XmlNode node, const std::string& name) const override;
    std::optional<std::string> SingleText(XmlNode node) const override;

private:
    pugi::xml_document m_document;
};

}  // namespace pelivar
