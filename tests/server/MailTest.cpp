#include "TempFolder.h"
#include "World.h"
#include "server/mail/MailMessage.h"
#include "server/mail/MailTexts.h"
#include "server/mail/OutboxDelivery.h"
#include "server/mail/SmtpDelivery.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>

namespace clockwell::server::test {

namespace {

const Instant sendingTime = instantOf("2026-11-21T08:15:00.123Z");

} // namespace

TEST(MailMessageTest, HeadersAndBodyAreOfTheStandardsForm)
{
    EXPECT_EQ(
        messageText({"kim@example.org", "Hello", "One\nTwo\n"}, "clock@example.com", sendingTime, "id-1"),
        "From: Clockwell <clock@example.com>\r\nTo: <kim@example.org>\r\nSubject: Hello\r\n"
        "Date: Sat, 21 Nov 2026 08:15:00 +0000\r\nMessage-ID: <id-1@example.com>\r\n"
        "Auto-Submitted: auto-generated\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "One\r\nTwo\r\n");
}

TEST(MailMessageTest, HeaderValuesCannotAddHeaders)
{
    EXPECT_EQ(headerValue("a\r\nBcc: eve@example.org"), "a  Bcc: eve@example.org");
    const std::string text = messageText({"kim@example.org\r\nBcc: eve@example.org", "x\nBcc: y", "."},
                                         "a@example.com", sendingTime, "id-1");
    EXPECT_EQ(text.find("\nBcc"), std::string::npos);
}

TEST(MailMessageTest, OtherScriptsBecomeEncodedWordsOfWholeCharacters)
{
    EXPECT_EQ(headerValue("Zo\xC3\xAB"), "=?UTF-8?B?Wm/Dqw==?=");
    EXPECT_EQ(headerValue("=?utf-8?q?x?="), "=?UTF-8?B?PT91dGYtOD9xP3g/PQ==?="); // no word that was not ours
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += "\xE9\x99\x88";
    EXPECT_EQ(headerValue(name),
              "=?UTF-8?B?6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI6ZmI?=\r\n"
              " =?UTF-8?B?6ZmI6ZmI6ZmI6ZmI6ZmI?=");
}

TEST(MailMessageTest, QuotedPrintableKeepsEveryLineShort)
{
    EXPECT_EQ(quotedPrintable("a=b \xC3\xA9 \n"), "a=3Db =C3=A9=20\r\n");
    const std::string encoded = quotedPrintable(std::string(200, 'x') + "\n");
    EXPECT_EQ(encoded, std::string(75, 'x') + "=\r\n" + std::string(75, 'x') + "=\r\n" +
                           std::string(50, 'x') + "\r\n");
}

TEST(MailTextsTest, BothCodesAndTheirLifeAreInTheText)
{
    const MailedCode code{"012345", "678901"};
    const std::string to = "kim@example.org";
    for (const Mail &mail : {verificationMail(to, code, false), verificationMail(to, code, true),
                             resetMail(to, code, Precedence::Own), codeMail(to, code)}) {
        EXPECT_NE(mail.text.find("    012345\n"), std::string::npos);
        EXPECT_NE(mail.text.find("If the app asks for a second code,\nenter 678901."), std::string::npos);
        EXPECT_NE(mail.text.find("10 minutes"), std::string::npos);
        EXPECT_NE(mail.text.find("ignore this message"), std::string::npos);
        EXPECT_NE(mail.text.find("Clockwell"), std::string::npos);
        EXPECT_EQ(mail.subject.find("012345"), std::string::npos); // subjects show on locked screens
    }
}

TEST(MailTextsTest, VerificationWarnsOfACodeThatSomebodyElseAskedFor)
{
    const std::string text = verificationMail("kim@example.org", {"012345", "678901"}, false).text;
    EXPECT_NE(text.find("did not ask for this code just now"), std::string::npos);
    EXPECT_NE(text.find("do not enter it"), std::string::npos);
}

TEST(OutboxDeliveryTest, FilesAreForTheirOwnerAndSortByTime)
{
    const TempFolder folder;
    const std::string outbox = folder.file("outbox");
    OutboxDelivery delivery{outbox, "a@example.com", [] { return sendingTime; }};
    const std::atomic<bool> giveUp{false};
    for (const char *subject : {"first", "second", "third"})
        delivery.deliver({"kim@example.org", subject, "text\n"}, giveUp);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator{outbox})
        names.push_back(entry.path().filename());
    std::ranges::sort(names);
    ASSERT_EQ(names.size(), 3U); // and nothing unfinished
    EXPECT_TRUE(names[0].starts_with("20261121T081500.123Z-"));
    EXPECT_TRUE(names[0].ends_with(".eml"));
    EXPECT_NE(readFile(outbox + "/" + names[0]).find("Subject: first\r\n"), std::string::npos);
    EXPECT_NE(readFile(outbox + "/" + names[2]).find("Subject: third\r\n"), std::string::npos);
    struct stat facts
    {};
    ASSERT_EQ(::stat(outbox.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777U, 0700U);
    ASSERT_EQ(::stat((outbox + "/" + names[0]).c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777U, 0600U);
}

TEST(OutboxDeliveryTest, FolderThatWasRemovedIsMadeAgain)
{
    const TempFolder folder;
    const std::string outbox = folder.file("outbox");
    OutboxDelivery delivery{outbox, "a@example.com", [] { return sendingTime; }};
    const std::atomic<bool> giveUp{false};
    std::filesystem::remove_all(outbox);
    ASSERT_NO_THROW(delivery.deliver({"kim@example.org", "subject", "text\n"}, giveUp));
    EXPECT_FALSE(std::filesystem::is_empty(outbox));
    struct stat facts
    {};
    ASSERT_EQ(::stat(outbox.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777U, 0700U);
}

TEST(OutboxDeliveryTest, FullDiskClosesTheWayAndLeavesNothingBehind)
{
    const TempFolder folder;
    const std::string outbox = folder.file("outbox");
    OutboxDelivery delivery{outbox, "a@example.com", [] { return sendingTime; }};
    const std::atomic<bool> giveUp{false};
    const Mail mail{"kim@example.org", "subject", std::string(10'000, 'x') + "\n"};
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
    const rlimit tiny{100, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::optional<DeliveryError::Kind> failure;
    try {
        delivery.deliver(mail, giveUp);
    } catch (const DeliveryError &error) {
        failure = error.kind();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failure, DeliveryError::Kind::Down);
    EXPECT_TRUE(std::filesystem::is_empty(outbox));
    delivery.deliver(mail, giveUp);
    EXPECT_FALSE(std::filesystem::is_empty(outbox));
}

TEST(OutboxDeliveryTest, FolderThatOthersCanReadIsRefused)
{
    const TempFolder folder;
    const std::string outbox = folder.file("outbox");
    std::filesystem::create_directory(outbox);
    std::filesystem::permissions(outbox, std::filesystem::perms{0755});
    EXPECT_THROW(OutboxDelivery(outbox, "a@example.com", [] { return sendingTime; }), std::runtime_error);
}

TEST(SmtpUrlTest, OnlyHostAndPortAreTaken)
{
    for (const char *url : {"smtp://127.0.0.1:25", "smtps://mail.example.org", "smtp://[::1]:2525"})
        EXPECT_TRUE(isSmtpUrl(url)) << url;
    for (const char *url : {"", "smtp://", "http://example.org", "smtp://user:secret@example.org",
                            "smtp://example.org/x", "smtp://a b", "SMTP//x"})
        EXPECT_FALSE(isSmtpUrl(url)) << url;
}

} // namespace clockwell::server::test
