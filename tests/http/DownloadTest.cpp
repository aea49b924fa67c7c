// DownloadFile against the loopback server: only a complete, usable rates document replaces
// the stored one; every other answer leaves its bytes alone and no temporary file behind.

#include <filesystem>

#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

// Runs the engine's DownloadFile against a local web server and judges it by the result returned,
// the bytes left at the target path and the names left in the folder. SetUp puts a document dated
// 2026-12-01 at the target, so both a replacement and an untouched file can be recognised.
// Expected bytes for accepted documents come from the server's own Fetch, which bypasses the
// engine. Tests that send several answers through one target write the old document back first
// wherever a round may have replaced it.
class DownloadTest : public HttpFixture {
protected:
    void SetUp() override
    {
        // When the server is not running, GTEST_SKIP returns from the base SetUp only, so the next
        // line still runs. It needs nothing but the temporary folder.
        HttpFixture::SetUp();
        WriteBytes(target, previous);
    }

    // None of the documents served here by date carries this one, so old and new bytes cannot be
    // confused.
    const std::string previous = StoredDocument("2026-12-01");
};

struct GoodAnswer {
    const char* name;
    std::string path;       // what the program fetches
    std::string finalPath;  // where the stored bytes come from
};

// Covers the ways a usable document can arrive: directly, through redirects, slowly, in many
// pieces, or dated one day ahead.
TEST_F(DownloadTest, UsableDocumentsReplaceTheStoredOneByteForByte)
{
    // In the redirect row, %3F and %3D stand for ? and =, so the date belongs to the redirect's
    // destination and not to the redirect request. The drip row takes its expected bytes from the
    // same answer with pause=0. Five hops is the longest chain the client follows; HttpClientTest
    // shows the sixth failing.
    const GoodAnswer answers[] = {
        {"document", "/mode/doc?date=2026-12-15", "/mode/doc?date=2026-12-15"},
        {"redirect to a document", "/mode/redirect?to=/mode/doc%3Fdate%3D2026-12-15", "/mode/doc?date=2026-12-15"},
        {"five redirects in a row", "/mode/hops?n=5&date=2026-12-15", "/mode/doc?date=2026-12-15"},
        {"slow but steady drip", "/mode/drip?date=2026-12-15", "/mode/drip?date=2026-12-15&pause=0"},
        {"5 MB document, many pieces", "/mode/large?date=2026-12-15", "/mode/large?date=2026-12-15"},
        // The bank's today can be the user's tomorrow across time zones.
        {"document dated tomorrow", "/mode/doc?date=2026-12-16", "/mode/doc?date=2026-12-16"},
    };
    for (const GoodAnswer& answer : answers) {
        SCOPED_TRACE(answer.name);
        // Without this, a download that wrote nothing could pass on the document the preceding row
        // had stored.
        WriteBytes(target, previous);
        const std::string expected = server.Fetch(answer.finalPath);
        // An empty or very short answer would make the comparison below prove little, so the test
        // stops here instead.
        ASSERT_GT(expected.size(), 100u);

        EXPECT_TRUE(engine->DownloadFile(server.Url(answer.path), target));
        const std::string stored = ReadBytes(target);
        // The sizes are compared first for a readable message. The contents go through EXPECT_TRUE
        // so that a mismatch does not print megabytes of XML.
        EXPECT_EQ(stored.size(), expected.size());
        EXPECT_TRUE(stored == expected);
        // The listing must match exactly, so a leftover temporary file under whatever name fails
        // the test.
        EXPECT_EQ(folder.Listing(), "exrate.xml");
    }
}

struct BadBody {
    const char* name;
    std::string body;
    // Rows that give no status are served with 200, which leaves the body as the only ground for
    // refusal.
    int status = 200;
};

TEST_F(DownloadTest, AnythingButAUsableDocumentLeavesTheStoredOneAlone)
{
    // The target needs no rewriting between calls, because each call itself checks that it still
    // holds the old document.
    const auto expectKept = [&](const std::string& url) {
        EXPECT_FALSE(engine->DownloadFile(url, target));
        EXPECT_TRUE(ReadBytes(target) == previous);
        EXPECT_EQ(folder.Listing(), "exrate.xml");
    };
    // 2026-12-17 is one day past 2026-12-16, the latest date accepted in the test above.
    for (const BadServerAnswer& answer : BadServerAnswers("2026-12-17")) {
        SCOPED_TRACE(answer.name);
        expectKept(server.Url("/mode/" + answer.answer));
    }
    {
        SCOPED_TRACE("connection refused");
        expectKept(RefusedUrl());
    }
    // The row with status 500 carries a complete document dated today, so the status alone must be
    // enough to refuse it. The truncated row keeps the first 200 characters of the same document,
    // so its XML is never closed.
    const BadBody bodies[] = {
        {"well-formed XML that is not a rates document", "<?xml version=\"1.0\"?><html><body/></html>"},
        {"DataSet whose rates node has no date", "<DataSet><Header/><Body><a/><b/><Cube/></Body></DataSet>"},
        {"DataSet without a rates node", "<DataSet><Header/></DataSet>"},
        {"rates document truncated", StoredDocument(TodayText).substr(0, 200)},
        {"rates document with status 500", StoredDocument(TodayText), 500},
        {"dated with an empty text", StoredDocument("")},
    };
    for (const BadBody& body : bodies) {
        SCOPED_TRACE(body.name);
        server.SetBody(body.body, body.status);
        expectKept(server.Url("/nbrfxrates.xml"));
    }
}

TEST_F(DownloadTest, DeadServerIsGivenUpOnAndTheStoredDocumentKept)
{
    // The client made here is dropped at once; the call only asks whether one exists. The
    // fixture's constructor has already given the engine its own impatient client.
    if (!ImpatientHttpClient())
        GTEST_SKIP() << "the time-outs of this build's client cannot be shortened";
    // The two addresses fail at different stages: the first answers and then stops sending, the
    // second never completes the connection.
    for (const std::string& url : {server.Url("/mode/stall"), server.BlackholeUrl()}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(engine->DownloadFile(url, target));
        EXPECT_TRUE(ReadBytes(target) == previous);
        EXPECT_EQ(folder.Listing(), "exrate.xml");
    }
}

TEST_F(DownloadTest, MissingFolderFailsAndCreatesNothing)
{
    // Neither the folder nor the file exists, and the download must not create the folder to make
    // room for its target.
    const std::string inMissing = folder / "missing/exrate.xml";
    EXPECT_FALSE(engine->DownloadFile(server.Url("/mode/doc"), inMissing));
    EXPECT_FALSE(Exists(folder / "missing"));
    EXPECT_EQ(folder.Listing(), "exrate.xml");
}

TEST_F(DownloadTest, TargetThatRefusesTheWriteFailsAndLeavesNoTemporaryFile)
{
    // Root writes through file modes, but nobody can rename a file over a folder.
    const std::string asFolder = folder / "rates";
    std::filesystem::create_directory(asFolder);
    // The file inside shows whether the folder survived with its contents, and not merely that
    // some folder of that name exists afterwards.
    WriteBytes(asFolder + "/inside.txt", "kept");

    EXPECT_FALSE(engine->DownloadFile(server.Url("/mode/doc"), asFolder));
    EXPECT_TRUE(std::filesystem::is_directory(asFolder));
    EXPECT_EQ(ReadBytes(asFolder + "/inside.txt"), "kept");
    EXPECT_EQ(folder.Listing(), "exrate.xml rates");
}

TEST_F(DownloadTest, NewDocumentIsCreatedWhereNoneWasStored)
{
    // Undoes what SetUp stored, so the download has no old file to replace.
    std::filesystem::remove(target);
    EXPECT_TRUE(engine->DownloadFile(server.Url("/mode/doc?date=2026-12-15"), target));
    EXPECT_EQ(ReadBytes(target), server.Fetch("/mode/doc?date=2026-12-15"));
}

TEST_F(DownloadTest, IntroducesItselfByTheExecutableName)
{
    // An assertion, because the user agent read next is only meaningful if this request reached
    // the server.
    ASSERT_TRUE(engine->DownloadFile(server.Url("/mode/doc"), target));
    EXPECT_EQ(server.LastUserAgent(), platform.folders->ExecutableName());
    // Two empty strings would satisfy the comparison above.
    EXPECT_NE(server.LastUserAgent(), "");
}

TEST_F(DownloadTest, UntrustedCertificateIsRefused)
{
    LoopbackServer tls(0, LoopbackServer::Scheme::Https);
    if (!tls.Running())
        GTEST_SKIP() << "no TLS loopback server (python3 with openssl) here";
    // The same path over plain http is accepted in the test above, so the certificate is what
    // makes the difference here.
    EXPECT_FALSE(engine->DownloadFile(tls.Url("/mode/doc"), target));
    EXPECT_TRUE(ReadBytes(target) == previous);
    EXPECT_EQ(folder.Listing(), "exrate.xml");
}

}  // namespace
}  // namespace pelivar::test
