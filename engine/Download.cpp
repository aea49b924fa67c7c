#include <cerrno>
#include <cstring>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/DocumentValidators.h"
#include "engine/Engine.h"
#include "engine/HistoryDocument.h"
#include "engine/RatesUrl.h"
#include "engine/SafeDownload.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

// The system's words for the last failed file call, when it left any.
std::string SystemErrorText()
{
    return errno != 0 ? std::string(std::strerror(errno)) : std::string();
}

FetchResult Failed(FetchFailure failure)
{
    FetchResult result;
    result.failure = failure;
    return result;
}

// What the HTTP client's answer says went wrong, in the engine's causes.
FetchResult FromAnswer(const HttpAnswer& answer, bool tooLarge, bool writeFailed)
{
    FetchResult result;
    if (tooLarge)
        return Failed(FetchFailure::TooLarge);
    if (writeFailed)
        return Failed(FetchFailure::WriteFailed);
    switch (answer.failure) {
    case HttpFailure::Connect:
        result.failure = FetchFailure::Connect;
        break;
    case HttpFailure::Timeout:
        result.failure = FetchFailure::Timeout;
        result.seconds = answer.timeoutSeconds;
        break;
    case HttpFailure::Cancelled:
        result.failure = FetchFailure::Cancelled;
        break;
    case HttpFailure::HandshakeReset:
        result.failure = FetchFailure::HandshakeReset;
        break;
    case HttpFailure::None:
    case HttpFailure::Protocol:
        result.failure = answer.opened && answer.complete ? FetchFailure::Status : FetchFailure::Broken;
        break;
    }
    // A 4xx or 5xx page is the server's answer, whether or not its body came whole.
    if (answer.opened && (answer.status < 200 || answer.status > 299) && result.failure == FetchFailure::Broken)
        result.failure = FetchFailure::Status;
    // Only a proxy answers 407, and only after the client's own logon (where it has one) failed.
    if (answer.opened && answer.status == 407 && result.failure != FetchFailure::Cancelled)
        result.failure = FetchFailure::ProxyAuth;
    result.status = answer.status;
    result.detail = answer.detail;
    return result;
}

}  // namespace

bool IsUsableDate(const std::string& date, double now)
{
    // A date that does not exist would stop every later check with an error, and a far one
    // would never count as out of date.
    const std::optional<double> day = ParseIsoDate(date);
    return day && WholeDay(*day) <= WholeDay(now) + 1;
}

FetchResult DownloadChecked(Platform& platform, const std::string& url, const std::string& fileName,
                            const DocumentCheck& check, const HttpValidators& ifChanged)
{
    FetchResult result;
    result.host = HostOfUrl(url);
    result.file = fileName;
    auto failed = [&result](FetchFailure failure, std::string detail = {}) {
        result.failure = failure;
        result.detail = std::move(detail);
        return result;
    };
    if (fileName.empty()) {
        const std::string why = platform.folders->AppDataProblem();
        return failed(FetchFailure::WriteFailed, why.empty() ? Tr("no folder for the rates") : why);
    }
    // The answer goes to a file beside the stored document; the stored document is replaced only
    // by a complete, usable rates document, so an error page or a broken transfer costs nothing.
    errno = 0;
    std::unique_ptr<ReplacementFile> file = platform.files->StartReplacing(fileName);
    if (!file)
        return failed(FetchFailure::WriteFailed, SystemErrorText());

    std::size_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    int writeErrno = 0;
    const HttpAnswer answer =
        platform.http->Get(url, platform.folders->ExecutableName(), ifChanged, [&](const char* data, std::size_t size) {
            received += size;
            if (received > MaxDocumentSize) {
                tooLarge = true;
                return false;
            }
            errno = 0;
            if (!file->Write(data, size)) {
                writeFailed = true;
                writeErrno = errno;
                return false;
            }
            return true;
        });
    // The server has nothing newer than the copy whose validators were sent; the temporary file
    // goes, and only a document's date ever says whether it is new.
    if (!ifChanged.Empty() && answer.opened && answer.status == 304 && !tooLarge && !writeFailed) {
        result.status = answer.status;
        result.notModified = true;
        return result;
    }
    if (!answer.complete || answer.status < 200 || answer.status > 299) {
        FetchResult why = FromAnswer(answer, tooLarge, writeFailed);
        errno = writeErrno;
        why.detail = writeFailed ? SystemErrorText() : why.detail;
        why.host = result.host;
        why.file = result.file;
        return why;
    }
    errno = 0;
    if (!file->Finish())
        return failed(FetchFailure::WriteFailed, SystemErrorText());
    std::string detail;
    const FetchFailure usable = check(file->TempPath(), detail);
    if (usable != FetchFailure::None)
        return failed(usable, detail);
    errno = 0;
    if (!file->Commit())
        return failed(FetchFailure::WriteFailed, SystemErrorText());
    result.status = answer.status;
    result.validators = answer.validators;
    return result;
}

FetchResult RatesEngine::FetchRatesDocument(const std::string& url, const std::string& fileName,
                                            const HttpValidators& ifChanged, std::optional<long> tenDaysAfter)
{
    const DocumentCheck check = [this, tenDaysAfter](const std::string& fetched, std::string& detail) {
        std::string date;
        if (ReadDocumentDate(fetched, date) != DateLookup::Found)
            return FetchFailure::NotRatesDocument;
        if (!IsUsableDate(date, m_platform.clock->Now())) {
            detail = date.substr(0, 40);  // it came from the network
            return FetchFailure::BadDate;
        }
        // Stored as the daily document, a ten-day one is read by its first fixing: that must be
        // its newest, or the pop-up would show older rates than the file holds, and no older
        // than what it replaces (a stale copy on the way).
        if (tenDaysAfter) {
            std::optional<long> first;
            bool older = true;
            ForEachFixing(*m_platform.xml, fetched, [&](long day, XmlNode) {
                if (!first)
                    first = day;
                older = older && day <= *first;
            });
            m_platform.xml->Close();
            if (!first || !older || FixingDay(date) != first || *first <= *tenDaysAfter)
                return FetchFailure::NotRatesDocument;
        }
        return FetchFailure::None;
    };
    return DownloadChecked(m_platform, url, fileName, check, ifChanged);
}

void RatesEngine::KeepValidators(const FetchResult& result, const std::string& url)
{
    if (!result.Ok() || result.notModified)
        return;
    std::string date;
    const bool dated = ReadDocumentDate(RatesFile, date) == DateLookup::Found;
    WriteValidators(*m_platform.profile, AttemptsPath(), "daily", url, date,
                    dated ? result.validators : HttpValidators{});
}

FetchResult RatesEngine::DownloadFile(const std::string& url, const std::string& fileName)
{
    // Asked for by the user: never conditional, and it keeps no validators (those kept still
    // describe the stored copy only while its date is theirs).
    return FetchRatesDocument(url, fileName, {}, std::nullopt);
}

FetchResult RatesEngine::AutomaticDownload()
{
    // The computer was off for days: the ten-day document brings the missed fixings at once
    // (the History window and the invoice rate read them from the stored daily document), and
    // costs a tenth of the yearly one.
    const std::optional<long> stored = StoredDay();
    const long newest = NewestPublishedFixing(m_platform.clock->BankNow());
    if (stored && *stored < PreviousBankingDay(newest)) {
        FetchResult tenDays = FetchRatesDocument(TenDaysUrl(Url), RatesFile, {}, stored);
        if (tenDays.Ok())
            WriteValidators(*m_platform.profile, AttemptsPath(), "daily", Url, "", {});  // not the daily's
        // A server without the ten-day document (a mirror that keeps only the daily one), or with
        // one that cannot stand for the daily one, may still have the daily one; a server in
        // trouble (unreachable, 5xx) is not asked twice.
        const bool absent = tenDays.failure == FetchFailure::Status && (tenDays.status == 404 || tenDays.status == 410);
        const bool unusable =
            tenDays.failure == FetchFailure::NotRatesDocument || tenDays.failure == FetchFailure::BadDate;
        if (!absent && !unusable)
            return tenDays;
    }
    std::string date;
    if (ReadDocumentDate(RatesFile, date) != DateLookup::Found)
        date.clear();
    const HttpValidators kept = ReadValidators(*m_platform.profile, AttemptsPath(), "daily", Url, date);
    const FetchResult result = FetchRatesDocument(Url, RatesFile, kept, std::nullopt);
    KeepValidators(result, Url);
    return result;
}

}  // namespace pelivar
