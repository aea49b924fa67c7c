#include "DateTime.h"
#include "Engine.h"
#include "SafeDownload.h"

namespace pelivar {

namespace {

// A date the refresh check can live with: a real calendar date, and no later than tomorrow (the
// bank's today can be the user's tomorrow across time zones). A date that does not exist would
// stop every later check with an error, and a far one would never count as out of date.
bool IsUsableDate(const std::string& date, double now)
{
    const std::optional<double> day = ParseIsoDate(date);
    return day && WholeDay(*day) <= WholeDay(now) + 1;
}

}  // namespace

bool DownloadChecked(Platform& platform, const std::string& url, const std::string& fileName,
                     const std::function<bool(const std::string& fetchedPath)>& usable)
{
    if (fileName.empty())
        return false;
    // The answer goes to a file beside the stored document; the stored document is replaced only
    // by a complete, usable rates document, so an error page or a broken transfer costs nothing.
    std::unique_ptr<ReplacementFile> file = platform.files->StartReplacing(fileName);
    if (!file)
        return false;

    std::size_t received = 0;
    const HttpAnswer answer = platform.http->Get(
        url, platform.folders->ExecutableName(), [&](const char* data, std::size_t size) {
            received += size;
            return received <= MaxDocumentSize && file->Write(data, size);
        });
    if (!answer.complete || answer.status < 200 || answer.status > 299)
        return false;
    if (!file->Finish() || !usable(file->TempPath()))
        return false;
    return file->Commit();
}

bool RatesEngine::DownloadFile(const std::string& url, const std::string& fileName)
{
    return DownloadChecked(m_platform, url, fileName, [this](const std::string& fetched) {
        std::string date;
        return ReadDocumentDate(fetched, date) == DateLookup::Found &&
               IsUsableDate(date, m_platform.clock->Now());
    });
}

}  // namespace pelivar
