#include "Engine.h"

namespace pelivar {

bool RatesEngine::DownloadFile(const std::string& url, const std::string& fileName)
{
    if (fileName.empty())
        return false;
    // The answer goes to a file beside the stored document; the stored document is replaced only
    // by a complete, usable rates document, so an error page or a broken transfer costs nothing.
    std::unique_ptr<ReplacementFile> file = m_platform.files->StartReplacing(fileName);
    if (!file)
        return false;

    std::size_t received = 0;
    const HttpAnswer answer = m_platform.http->Get(
        url, m_platform.folders->ExecutableName(), [&](const char* data, std::size_t size) {
            received += size;
            return received <= MaxDocumentSize && file->Write(data, size);
        });
    if (!answer.complete || answer.status < 200 || answer.status > 299)
        return false;
    if (!file->Finish())
        return false;
    std::string date;
    if (ReadDocumentDate(file->TempPath(), date) != DateLookup::Found)
        return false;
    return file->Commit();
}

}  // namespace pelivar
