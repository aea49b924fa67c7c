#include "platform/posix/PugiXmlDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace pelivar {

namespace {

// Comments, processing instructions and CDATA stay nodes, as they count as children;
// white-space-only text is dropped. Fragment mode keeps text outside the top element as
// nodes, so that a document with stray text there can be refused below. pugixml never reads
// a DTD and expands only the predefined and numeric entities: a DOCTYPE cannot make it
// fetch or expand anything, and an unknown entity stays literal text.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                  pugi::parse_wconv_attribute | pugi::parse_comments | pugi::parse_pi |
                                  pugi::parse_fragment;

// Far above any rates document; refused before allocating for it.
constexpr std::size_t MaxFileSize = 256u * 1024u * 1024u;
// A buffer grown by an unusually large file is given back rather than kept for the next load.
constexpr std::size_t KeptBufferSize = 4u * 1024u * 1024u;

pugi::xml_node NodeOf(XmlNode node)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(node)));
}

XmlNode HandleOf(pugi::xml_node node)
{
    return node.internal_object();
}

bool NameMatches(const char* qualified, const std::string& name)
{
    if (name == qualified)
        return true;
    const char* colon = std::strchr(qualified, ':');
    return colon && name == colon + 1;
}

}  // namespace

PugiXmlDocument::~PugiXmlDocument()
{
    CloseFile();
}

bool PugiXmlDocument::Load(const std::string& fileName)
{
    Forget();
    m_loadError.clear();
    if (!ReadFile(fileName))
        return false;
    pugi::xml_parse_result result =
        m_document.load_buffer_inplace(m_buffer.get(), m_size, ParseOptions, pugi::encoding_auto);
    if (!result)
        m_loadError = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    else if (!IsSingleRooted())
        m_loadError = "not a single XML element";
    if (!m_loadError.empty()) {
        Forget();
        return false;
    }
    return true;
}

void PugiXmlDocument::Close()
{
    Forget();
    if (m_capacity > KeptBufferSize) {
        m_buffer.reset();
        m_capacity = 0;
    }
}

// Drops the parsed nodes but keeps the buffer for the next load.
void PugiXmlDocument::Forget()
{
    m_document.reset();
    m_cursorParent = m_cursor = nullptr;
    m_cursorIndex = 0;
    m_size = 0;
}

// Syscalls are most of the cost of a load: while the path still names the file opened last
// time, a stat and a pread read it afresh; otherwise it is opened anew.
bool PugiXmlDocument::ReadFile(const std::string& fileName)
{
    struct stat st {};
    const bool found = stat(fileName.c_str(), &st) == 0;
    if (!found || !S_ISREG(st.st_mode)) {
        m_loadError = found ? "not a regular file" : std::strerror(errno);
        CloseFile();
        return false;
    }
    std::size_t size = static_cast<std::size_t>(st.st_size);
    bool sameFile = m_fd >= 0 && fileName == m_fileName && st.st_dev == m_device && st.st_ino == m_inode;
    if (!sameFile && !OpenFile(fileName, size)) {
        m_loadError = std::strerror(errno);
        return false;
    }
    if (size == 0 || size > MaxFileSize) {
        m_loadError = size == 0 ? "the file is empty" : "the file is larger than 256 MiB";
        return false;
    }
    if (size > m_capacity || (m_capacity > KeptBufferSize && size <= KeptBufferSize)) {
        m_buffer.reset();
        m_buffer.reset(new (std::nothrow) char[size]);
        m_capacity = m_buffer ? size : 0;
        if (!m_buffer) {
            m_loadError = "not enough memory";
            return false;
        }
    }
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = pread(m_fd, m_buffer.get() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // the file shrank: parse what is there
        done += static_cast<std::size_t>(got);
    }
    m_size = done;
    if (done == 0)
        m_loadError = "the file is empty";
    return done > 0;
}

bool PugiXmlDocument::OpenFile(const std::string& fileName, std::size_t& size)
{
    CloseFile();
    int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_fileName = fileName;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    size = static_cast<std::size_t>(st.st_size);
    return true;
}

void PugiXmlDocument::CloseFile()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_fileName.clear();
}

// A well-formed document has exactly one top element and no text beside it.
bool PugiXmlDocument::IsSingleRooted() const
{
    int elements = 0;
    for (pugi::xml_node node : m_document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return false;
        if (node.type() == pugi::node_element)
            ++elements;
    }
    return elements == 1;
}

XmlNode PugiXmlDocument::TopNode(const std::string& name) const
{
    for (pugi::xml_node node : m_document.children()) {
        if (NameMatches(node.name(), name))
            return HandleOf(node);
    }
    return nullptr;
}

std::size_t PugiXmlDocument::ChildCount(XmlNode node) const
{
    std::size_t count = 0;
    if (node) {
        for (pugi::xml_node child = NodeOf(node).first_child(); child; child = child.next_sibling())
            ++count;
    }
    return count;
}

XmlNode PugiXmlDocument::Child(XmlNode node, std::size_t index) const
{
    if (!node)
        return nullptr;
    if (node != m_cursorParent || !m_cursor || index < m_cursorIndex) {
        m_cursorParent = node;
        m_cursor = HandleOf(NodeOf(node).first_child());
        m_cursorIndex = 0;
    }
    while (m_cursor && m_cursorIndex < index) {
        m_cursor = HandleOf(NodeOf(m_cursor).next_sibling());
        ++m_cursorIndex;
    }
    if (!m_cursor)
        m_cursorParent = nullptr;
    return m_cursor;
}

std::optional<std::string> PugiXmlDocument::Attribute(XmlNode node, const std::string& name) const
{
    if (!node)
        return std::nullopt;
    pugi::xml_node element = NodeOf(node);
    if (element.type() != pugi::node_element)
        return std::nullopt;
    pugi::xml_attribute attribute = element.attribute(name.c_str());
    if (!attribute)
        return std::nullopt;
    return std::string(attribute.value());
}

std::optional<std::string> PugiXmlDocument::SingleText(XmlNode node) const
{
    if (!node)
        return std::nullopt;
    pugi::xml_node element = NodeOf(node);
    if (element.type() != pugi::node_element)
        return std::nullopt;
    pugi::xml_node child = element.first_child();
    if (!child || child.next_sibling() || (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata))
        return std::nullopt;
    return std::string(child.value());
}

}  // namespace pelivar
