#include "PugiXmlDocument.h"

namespace pelivar {

// Placeholder until the real reader lands.
bool PugiXmlDocument::Load(const std::string&) { return false; }
void PugiXmlDocument::Close() {}
XmlNode PugiXmlDocument::TopNode(const std::string&) const { return nullptr; }
std::size_t PugiXmlDocument::ChildCount(XmlNode) const { return 0; }
XmlNode PugiXmlDocument::Child(XmlNode, std::size_t) const { return nullptr; }
std::optional<std::string> PugiXmlDocument::Attribute(XmlNode, const std::string&) const { return std::nullopt; }
std::optional<std::string> PugiXmlDocument::SingleText(XmlNode) const { return std::nullopt; }

}  // namespace pelivar
