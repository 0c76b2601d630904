/*
 * Tests the feedback sheet end to end against a loopback HTTP server. It covers composing with
 * kind chips and fields, adding screenshots from the clipboard or from a chooser replaced by the
 * fixture, and sending a multipart upload. It then checks that the receipt or the server's error
 * is shown. The fixture sets the interface language and gives the upload path a success reply. Its
 * chooseFiles callback hands out and empties whatever the test last put in chosen, so pick() runs
 * without a dialog. HeldResponse keeps a reply pending until released, so tests can act while
 * sending or destroy the sheet mid-upload.
 */
#include "kit/ui/feedback/TruneFeedbackSheet.h"

#include "kit/feedback/TruneFeedbackError.h"
#include "kit/localization/TruneText.h"
#include "kit/ui/TruneBrandMark.h"
#include "tests/kit/ui/feedback/FeedbackImages.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MultipartForm.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestWaits.h"
#include "tests/support/TextsOf.h"
#include "tests/support/ViewTestHarness.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Response = LoopbackHttpServer::Response;

// The upload path that the server answers and the tests read requests from.
const QString uploadPath = u"/api/v1/feedback"_s;
// English texts the sheet shows for its two screenshot limits, matching the language the fixture
// sets.
const QString tooMany = u"You can attach up to 5 screenshots."_s;
const QString tooLarge = u"Each screenshot must be smaller than 5 MB."_s;
// The hint shown when a paste finds no image, which is a hint rather than an error.
const QString noClipboardImage
    = u"No image found on the clipboard right now. Take a screenshot first, then click Paste."_s;

// The sheet against the loopback server, in a temporary home, with image files of its own for the
// chooser to hand out.
class FeedbackSheetTest : public ::testing::Test {
protected:
    FeedbackSheetTest()
    {
        // Set before any sheet opens, since error texts follow the interface language and not only
        // the sheet's.
        TruneLanguage::setCurrent(TruneLanguage::en);
        // The default success reply, which tests replace as needed.
        server.setResponse(uploadPath,
            Response::ok(R"({"reference_code":"FB-2026-0042","attachments_count":3,"message":"We read every note."})"));
    }
    ~FeedbackSheetTest() override
    {
        // Drops MIME data a test put on the clipboard before the next test runs.
        QGuiApplication::clipboard()->clear();
        // Lets any upload finish and its queued results run before the server and the temporary
        // home are destroyed after this body.
        TruneFeedbackSheet::waitForUploads();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TruneFeedbackSheet> openSheet(
        TruneLanguage language = TruneLanguage::en, std::function<void()> onClose = [] {},
        const QString& appName = u"TruneUpdate"_s)
    {
        auto sheet = std::make_unique<TruneFeedbackSheet>(TruneFeedbackSheetOptions{
            .appName = appName,
            .version = {u"1.4.2"_s, u"142"_s},
            .palette = TruneProductPalette::deepViolet,
            .language = language,
            .baseURL = server.url(u""_s),
            .onClose = std::move(onClose),
            .chooseFiles = [this](QWidget*, TruneLanguage) { return std::exchange(chosen, {}); },
        });
        sheet->resize(620, 900);
        sheet->show();
        return sheet;
    }

    // A PNG of the given width written under `name`; its path.
    QString imageFile(const QString& name, int width = 320)
    {
        // A striped image, 200 px high, encoded as PNG.
        return file(name, FeedbackImages::encoded(FeedbackImages::stripes(QSize(width, 200)), "PNG"));
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile out(files.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }

    void pick(TruneFeedbackSheet& sheet, QStringList paths)
    {
        // The sheet's chooser call returns these paths, and waitForIntake waits until they are
        // read in.
        chosen = std::move(paths);
        button(sheet, u"pickScreenshots"_s)->click();
        sheet.waitForIntake();
    }
    void paste(TruneFeedbackSheet& sheet, QMimeData* mime)
    {
        // The clipboard takes ownership of mime, so callers pass a new QMimeData and never delete
        // it.
        QGuiApplication::clipboard()->setMimeData(mime);
        button(sheet, u"pasteScreenshot"_s)->click();
        sheet.waitForIntake();
    }
    void fillIn(TruneFeedbackSheet& sheet)
    {
        // Valid values in every field, so a send with them passes the sheet's checks.
        QTest::keyClicks(sheet.findChild<QLineEdit*>(u"emailField"_s), u"ada@example.org"_s);
        QTest::keyClicks(sheet.findChild<QLineEdit*>(u"nameField"_s), u"Ada"_s);
        QTest::keyClicks(sheet.findChild<QLineEdit*>(u"subjectField"_s), u"Cask updates"_s);
        QTest::keyClicks(sheet.findChild<QPlainTextEdit*>(u"messageField"_s), u"Please show the changelog first."_s);
    }
    static QAbstractButton* button(const TruneFeedbackSheet& sheet, const QString& name)
    {
        auto* found = sheet.findChild<QAbstractButton*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QString shown(const TruneFeedbackSheet& sheet, const QString& labelName)
    {
        auto* label = sheet.findChild<QLabel*>(labelName);
        // Empty when the label is missing or hidden within the sheet, so a hidden error line reads
        // as empty.
        return label && label->isVisibleTo(&sheet) ? label->text() : QString();
    }
    static bool waitUntilSent(const TruneFeedbackSheet& sheet)
    {
        // True once isSubmitting drops, whether the send succeeded or failed.
        return waitUntil([&] { return !sheet.state().isSubmitting; });
    }
    static QStringList names(const TruneFeedbackSheet& sheet)
    {
        // Screenshot file names in the order the state holds them.
        return textsOf(sheet.state().screenshots, &TruneFeedbackScreenshot::filename);
    }

    const TempHome home;
    LoopbackHttpServer server;
    QTemporaryDir files;
    // The paths the next chooseFiles call hands out.
    QStringList chosen;
};

// Lets pending layout and show requests run, then saves what the sheet shows.
void shoot(TruneFeedbackSheet& sheet, const QString& name)
{
    settle();
    saveScreenshot(sheet, name);
}

// A response that waits until the test lets it go.
struct HeldResponse {
    // Shared, so every copy of the held response polls the same flag; atomic, so it can be read on
    // the server side while the test stores to it.
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);

    Response response(QByteArray body) const
    {
        Response held = Response::ok(std::move(body));
        // The lambda keeps its own copy of the shared pointer, so the flag outlives this
        // HeldResponse.
        held.holdUntil = [released = released] { return released->load(); };
        return held;
    }
    void release() const { released->store(true); }
};

} // namespace

TEST_F(FeedbackSheetTest, AFreshSheetIsReadyToCompose)
{
    const auto sheet = openSheet();
    // A default-constructed state is the fresh state the sheet must start from.
    const TruneFeedbackSheetState fresh;
    EXPECT_EQ(sheet->state(), fresh);
    EXPECT_EQ(fresh.kind, TruneFeedbackKind::feature);
    EXPECT_TRUE(button(*sheet, u"kindChip-feature"_s)->isChecked());
    EXPECT_FALSE(button(*sheet, u"kindChip-bug"_s)->isChecked());
    EXPECT_TRUE(button(*sheet, u"sendFeedback"_s)->isEnabled());
    EXPECT_EQ(button(*sheet, u"sendFeedback"_s)->text(), u"Send Feedback"_s);
    EXPECT_FALSE(sheet->findChild<QWidget*>(u"errorLine"_s)->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->findChild<QWidget*>(u"screenshotHint"_s)->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->findChild<QWidget*>(u"receiptCard"_s)->isVisibleTo(sheet.get()));
    // The footer reads the app name and its version with a v prefix.
    EXPECT_EQ(shown(*sheet, u"feedbackFooter"_s), u"TruneUpdate v1.4.2"_s);
    EXPECT_EQ(
        sheet->findChild<TruneBrandMark*>(u"feedbackBrandMark"_s)->style().kind(), TruneBrandMarkStyle::Kind::app);
    EXPECT_GE(sheet->minimumWidth(), 560);
    EXPECT_GE(sheet->minimumHeight(), 540);

    button(*sheet, u"kindChip-bug"_s)->click();
    EXPECT_EQ(sheet->state().kind, TruneFeedbackKind::bug);
    EXPECT_FALSE(button(*sheet, u"kindChip-feature"_s)->isChecked());

    // An app name outside the catalogue gets the current-app mark style.
    const auto stranger = openSheet(TruneLanguage::en, {}, u"Some Other Tool"_s);
    EXPECT_EQ(stranger->findChild<TruneBrandMark*>(u"feedbackBrandMark"_s)->style().kind(),
        TruneBrandMarkStyle::Kind::currentApp);
}

// Each accessible action of a kind chip picks its kind, as a click does, also when it is picked.
TEST_F(FeedbackSheetTest, AKindChipsActionsPickItsKind)
{
    const auto sheet = openSheet();
    for (const QString& action :
        {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        // bug comes twice: the second action lands on an already picked chip and must keep it
        // picked.
        for (const auto& [name, kind] :
            {std::pair{u"kindChip-bug"_s, TruneFeedbackKind::bug}, std::pair{u"kindChip-bug"_s, TruneFeedbackKind::bug},
                std::pair{u"kindChip-general"_s, TruneFeedbackKind::general}}) {
            SCOPED_TRACE(action.toStdString() + " " + name.toStdString());
            QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(button(*sheet, name));
            ASSERT_TRUE(chip->actionInterface()->actionNames().contains(action));
            chip->actionInterface()->doAction(action);
            EXPECT_EQ(sheet->state().kind, kind);
            EXPECT_TRUE(button(*sheet, name)->isChecked());
            EXPECT_TRUE(chip->state().checked);
        }
        // Back to feature before the next action, so its first bug pick changes the kind again.
        button(*sheet, u"kindChip-feature"_s)->click();
    }
}

// The feature chip shows and reads its title with its "&" and takes no key from it, in either
// language: neither Alt+Space nor a binding told to a screen reader picks it.
TEST_F(FeedbackSheetTest, TheFeatureChipReadsItsTitleAndBindsNoKey)
{
    for (const auto& [language, title] : {std::pair{TruneLanguage(TruneLanguage::en), u"Feature & Improvement"_s},
             std::pair{TruneLanguage(TruneLanguage::tr), u"Özellik & İyileştirme"_s}}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        const auto sheet = openSheet(language);
        QAbstractButton* chip = button(*sheet, u"kindChip-feature"_s);
        // The & must not become a mnemonic, so the chip carries no shortcut.
        EXPECT_TRUE(chip->shortcut().isEmpty()) << chip->shortcut().toString().toStdString();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(chip);
        EXPECT_EQ(node->role(), QAccessible::RadioButton);
        EXPECT_EQ(node->text(QAccessible::Name), title);
        for (const QString& action :
            {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()})
            EXPECT_EQ(node->actionInterface()->keyBindingsForAction(action), QStringList()) << action.toStdString();
        shoot(*sheet, u"feedback-sheet-kinds-"_s + language.rawValue());
    }
}

TEST_F(FeedbackSheetTest, AnEmptyFormIsRefusedWithTheServicesReasonAndNothingIsSent)
{
    const auto sheet = openSheet();
    button(*sheet, u"sendFeedback"_s)->click();
    ASSERT_TRUE(waitUntilSent(*sheet));
    EXPECT_EQ(sheet->state().errorMessage, u"Please enter a valid email address."_s);
    EXPECT_EQ(shown(*sheet, u"errorText"_s), u"Please enter a valid email address."_s);
    EXPECT_TRUE(button(*sheet, u"sendFeedback"_s)->isEnabled());
    EXPECT_FALSE(sheet->state().receipt);
    // The form is refused before any request, so the server saw nothing.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FeedbackSheetTest, WhileSendingTheFormStaysUsableAndTheUploadKeepsItsSnapshot)
{
    const HeldResponse held;
    server.setResponse(
        uploadPath, held.response(R"({"reference_code":"FB-2026-0042","message":"We read every note."})"));
    const auto sheet = openSheet();
    button(*sheet, u"kindChip-bug"_s)->click();
    fillIn(*sheet);
    pick(*sheet, {imageFile(u"one.png"_s), imageFile(u"two.png"_s)});
    button(*sheet, u"sendFeedback"_s)->click();

    EXPECT_TRUE(sheet->state().isSubmitting);
    EXPECT_FALSE(button(*sheet, u"sendFeedback"_s)->isEnabled());
    EXPECT_EQ(button(*sheet, u"sendFeedback"_s)->text(), u"Sending…"_s);
    // The disabled button ignores this click, so exactly one request must arrive.
    button(*sheet, u"sendFeedback"_s)->click(); // disabled: no second upload
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));

    // Edits while the upload runs stay in the form and never reach the request already sent.
    button(*sheet, u"kindChip-general"_s)->click();
    QTest::keyClicks(sheet->findChild<QLineEdit*>(u"subjectField"_s), u" and more"_s);
    pick(*sheet, {imageFile(u"three.png"_s)});
    EXPECT_EQ(sheet->state().subject, u"Cask updates and more"_s);
    // The form now holds three screenshots while the request in flight carries two.
    EXPECT_EQ(names(*sheet), QStringList({u"one.png"_s, u"two.png"_s, u"three.png"_s}));
    EXPECT_EQ(sheet->state().kind, TruneFeedbackKind::general);

    held.release();
    ASSERT_TRUE(waitUntilSent(*sheet));
    ASSERT_TRUE(sheet->state().receipt);
    EXPECT_EQ(sheet->state().receipt->referenceCode, u"FB-2026-0042"_s);
    EXPECT_TRUE(sheet->findChild<QWidget*>(u"receiptCard"_s)->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->findChild<QWidget*>(u"feedbackForm"_s)->isVisibleTo(sheet.get()));
    EXPECT_EQ(shown(*sheet, u"receiptReference"_s), u"Reference: FB-2026-0042"_s);
    EXPECT_EQ(shown(*sheet, u"receiptMessage"_s), u"We read every note."_s);
    EXPECT_EQ(shown(*sheet, u"receiptAttachments"_s), u"📷 2"_s) << "the count sent, as the service named none";

    const LoopbackHttpServer::Request request = server.requests(uploadPath).at(0);
    // The multipart body is parsed by the boundary named in the Content-Type header.
    const auto boundary = MultipartForm::boundaryOf(request.header("Content-Type").value_or(QByteArray()));
    ASSERT_TRUE(boundary);
    const auto parts = MultipartForm::parse(request.body, *boundary);
    ASSERT_TRUE(parts);
    QStringList fields;
    QStringList attachments;
    for (const MultipartPart& part : *parts) {
        // Parts with a file name are attachments; the rest are plain fields.
        if (part.filename)
            attachments.append(QString::fromUtf8(*part.filename) + u' ' + QString::fromUtf8(part.contentType));
        else
            fields.append(QString::fromUtf8(part.name) + u'=' + QString::fromUtf8(part.data));
    }
    // The first eight fields in this order, carrying the bug kind and subject from before the
    // edits.
    EXPECT_EQ(fields.mid(0, 8),
        QStringList({u"type=bug"_s, u"program_slug=truneupdate"_s, u"program_name=TruneUpdate"_s,
            u"email=ada@example.org"_s, u"sender_name=Ada"_s, u"subject=Cask updates"_s,
            u"message=Please show the changelog first."_s, u"app_version=1.4.2"_s}));
    EXPECT_TRUE(fields.contains(u"locale=en"_s));
    // Only the two images picked before sending, each with its MIME type.
    EXPECT_EQ(attachments, QStringList({u"one.png image/png"_s, u"two.png image/png"_s}));
}

TEST_F(FeedbackSheetTest, ARejectionShowsTheServersWordsAndKeepsTheForm)
{
    // A 422 reply whose message the sheet must show as its error.
    server.setResponse(uploadPath, Response::withStatus(422, R"({"message":"Daily limit reached for this address."})"));
    const auto sheet = openSheet();
    fillIn(*sheet);
    button(*sheet, u"sendFeedback"_s)->click();
    ASSERT_TRUE(waitUntilSent(*sheet));
    EXPECT_EQ(shown(*sheet, u"errorText"_s), u"Daily limit reached for this address."_s);
    EXPECT_FALSE(sheet->state().receipt);
    // A rejection keeps the form, so the subject is still there.
    EXPECT_EQ(sheet->state().subject, u"Cask updates"_s);
    EXPECT_TRUE(button(*sheet, u"sendFeedback"_s)->isEnabled());

    // The next action clears the error line first; typing leaves it.
    QTest::keyClicks(sheet->findChild<QLineEdit*>(u"nameField"_s), u"!"_s);
    // Typing in a field leaves the error message as it is.
    EXPECT_TRUE(sheet->state().errorMessage);
    QGuiApplication::clipboard()->clear();
    button(*sheet, u"pasteScreenshot"_s)->click();
    // A paste, even one finding no image, is an action and clears the error first.
    EXPECT_FALSE(sheet->state().errorMessage);
}

TEST_F(FeedbackSheetTest, ALongRejectionIsShownOnOneLineAndCut)
{
    // CR-LF and a tab between the words, then 5000 x's. The shown text turns each break into a
    // single space, as the prefix check shows, and is cut to maxServerTextLength with an ellipsis
    // last.
    const QString words = u"Refused.\r\nReason:\t"_s + QString(5000, u'x');
    server.setResponse(uploadPath,
        Response::withStatus(422, QJsonDocument(QJsonObject{{u"message"_s, words}}).toJson(QJsonDocument::Compact)));
    const auto sheet = openSheet();
    fillIn(*sheet);
    button(*sheet, u"sendFeedback"_s)->click();
    ASSERT_TRUE(waitUntilSent(*sheet));
    const QString shownText = shown(*sheet, u"errorText"_s);
    EXPECT_TRUE(shownText.startsWith(u"Refused. Reason: xxx"_s)) << shownText.left(40).toStdString();
    EXPECT_EQ(shownText.size(), TruneFeedbackError::maxServerTextLength);
    EXPECT_TRUE(shownText.endsWith(QChar(0x2026)));
}

TEST_F(FeedbackSheetTest, AClipboardImageAboveThePixelLimitIsRefusedWithItsReason)
{
    const auto sheet = openSheet();
    auto* mime = new QMimeData;
    // PNG header bytes labelled TIFF, claiming 10 000 × 7 000 = 70 million pixels, over the
    // 64-megapixel limit, so the claimed size alone causes the refusal.
    mime->setData(u"image/tiff"_s, FeedbackImages::pngHeaderClaiming(QSize(10'000, 7'000)));
    paste(*sheet, mime);
    EXPECT_EQ(
        sheet->state().errorMessage, u"The image on the clipboard has more than 64 megapixels, too many to attach."_s);
    EXPECT_TRUE(sheet->state().screenshots.empty());
}

TEST_F(FeedbackSheetTest, SendAnotherNoteKeepsKindAndContactAndEmptiesTheRest)
{
    // A count of 0 and no message in the reply.
    server.setResponse(uploadPath, Response::ok(R"({"reference_code":"FB-7","attachments_count":0})"));
    const auto sheet = openSheet();
    button(*sheet, u"kindChip-new_app"_s)->click();
    fillIn(*sheet);
    auto* mime = new QMimeData;
    mime->setData(u"image/png"_s, FeedbackImages::encoded(FeedbackImages::stripes(QSize(30, 20)), "PNG"));
    paste(*sheet, mime);
    button(*sheet, u"sendFeedback"_s)->click();
    ASSERT_TRUE(waitUntilSent(*sheet));
    ASSERT_TRUE(sheet->state().receipt);
    EXPECT_EQ(shown(*sheet, u"receiptAttachments"_s), QString()) << "a count of 0 is not shown";
    // With no message from the server, the default thanks is shown.
    EXPECT_EQ(shown(*sheet, u"receiptMessage"_s), u"Thank you! Your feedback has been received."_s);

    button(*sheet, u"sendAnotherNote"_s)->click();
    const TruneFeedbackSheetState& state = sheet->state();
    EXPECT_FALSE(state.receipt);
    // Kind and contact fields survive Send Another; subject, message and screenshots are emptied.
    EXPECT_EQ(state.kind, TruneFeedbackKind::newApp);
    EXPECT_EQ(state.email, u"ada@example.org"_s);
    EXPECT_EQ(state.senderName, u"Ada"_s);
    EXPECT_EQ(state.subject, QString());
    EXPECT_EQ(state.message, QString());
    EXPECT_TRUE(state.screenshots.empty());
    // The hint from the earlier paste is kept.
    EXPECT_EQ(state.statusHint, u"Screenshot pasted from clipboard."_s);
    EXPECT_EQ(sheet->findChild<QLineEdit*>(u"subjectField"_s)->text(), QString());
    EXPECT_EQ(sheet->findChild<QPlainTextEdit*>(u"messageField"_s)->toPlainText(), QString());
    EXPECT_EQ(sheet->findChild<QLineEdit*>(u"emailField"_s)->text(), u"ada@example.org"_s);
    EXPECT_TRUE(sheet->findChild<QWidget*>(u"feedbackForm"_s)->isVisibleTo(sheet.get()));
    // With no screenshots, the tile row is hidden.
    EXPECT_FALSE(sheet->findChild<QWidget*>(u"screenshotScroll"_s)->isVisibleTo(sheet.get()));
}

TEST_F(FeedbackSheetTest, PastingTakesTheClipboardImageWithinTheLimits)
{
    const auto sheet = openSheet();
    const QImage picture = FeedbackImages::stripes(QSize(60, 40));
    // Each format is read, then stored as PNG with a thumbnail.
    for (const char* format : {"PNG", "TIFF", "BMP"}) {
        SCOPED_TRACE(format);
        auto* mime = new QMimeData;
        mime->setData(u"image/"_s + QString::fromLatin1(format).toLower(), FeedbackImages::encoded(picture, format));
        paste(*sheet, mime);
        EXPECT_EQ(sheet->state().statusHint, u"Screenshot pasted from clipboard."_s);
        EXPECT_FALSE(sheet->state().errorMessage);
        EXPECT_EQ(sheet->state().screenshots.back().mimeType, u"image/png"_s);
        EXPECT_FALSE(sheet->thumbnail(sheet->state().screenshots.back().id).isNull());
    }

    // An empty QMimeData holds no image: the result is a hint, not an error, and the count stays
    // at 3.
    paste(*sheet, new QMimeData);
    EXPECT_EQ(sheet->state().statusHint, noClipboardImage);
    EXPECT_EQ(shown(*sheet, u"screenshotHint"_s), noClipboardImage);
    EXPECT_FALSE(sheet->state().errorMessage) << "an empty clipboard is no error";
    EXPECT_EQ(sheet->state().screenshots.size(), 3U);

    // 3 pasted plus 2 picked makes 5, the limit. The next paste is refused before the clipboard is
    // read, so the hint stays as it was.
    pick(*sheet, {imageFile(u"four.png"_s), imageFile(u"five.png"_s)});
    auto* mime = new QMimeData;
    mime->setData(u"image/png"_s, FeedbackImages::encoded(picture, "PNG"));
    paste(*sheet, mime);
    EXPECT_EQ(sheet->state().errorMessage, tooMany);
    EXPECT_EQ(sheet->state().statusHint, noClipboardImage) << "the clipboard was not read";
    EXPECT_EQ(sheet->state().screenshots.size(), 5U);

    // A pasted image over the size limit is refused.
    const auto second = openSheet();
    auto* huge = new QMimeData;
    // One byte over maxScreenshotBytes; the paste is refused on size alone.
    huge->setData(u"image/png"_s, QByteArray(TruneFeedbackService::maxScreenshotBytes + 1, 'p'));
    paste(*second, huge);
    EXPECT_EQ(second->state().errorMessage, tooLarge);
    EXPECT_TRUE(second->state().screenshots.empty());
}

TEST_F(FeedbackSheetTest, PickingFilesAppliesTheLimitsFileByFile)
{
    const auto sheet = openSheet();
    // After 4, adding 3 more lets only e.png in as the fifth; f.png and g.png are refused with
    // tooMany.
    pick(*sheet, {imageFile(u"a.png"_s), imageFile(u"b.png"_s), imageFile(u"c.png"_s), imageFile(u"d.png"_s)});
    ASSERT_EQ(sheet->state().screenshots.size(), 4U);
    pick(*sheet, {imageFile(u"e.png"_s), imageFile(u"f.png"_s), imageFile(u"g.png"_s)});
    EXPECT_EQ(names(*sheet), QStringList({u"a.png"_s, u"b.png"_s, u"c.png"_s, u"d.png"_s, u"e.png"_s}));
    EXPECT_EQ(sheet->state().errorMessage, tooMany);

    const auto limits = openSheet();
    const QString fifo = files.filePath(u"pipe.png"_s);
    // A named pipe, a folder named like an image and an empty file must all be skipped. exact.png
    // at the size limit must be kept and over.png refused. CAMERA.JPG and broken.webp are added
    // with image/jpeg and image/webp.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(files.path()).mkdir(u"folder.png"_s));
    pick(*limits,
        {file(u"exact.png"_s, QByteArray(TruneFeedbackService::maxScreenshotBytes, 'x')),
            file(u"over.png"_s, QByteArray(TruneFeedbackService::maxScreenshotBytes + 1, 'x')), fifo,
            files.filePath(u"folder.png"_s), file(u"empty.png"_s, {}), imageFile(u"CAMERA.JPG"_s),
            file(u"broken.webp"_s, "RIFF....WEBP junk")});
    EXPECT_EQ(names(*limits), QStringList({u"exact.png"_s, u"CAMERA.JPG"_s, u"broken.webp"_s}));
    EXPECT_EQ(textsOf(limits->state().screenshots, &TruneFeedbackScreenshot::mimeType),
        QStringList({u"image/png"_s, u"image/jpeg"_s, u"image/webp"_s}));
    EXPECT_EQ(limits->state().errorMessage, tooLarge) << "the too-large file is refused, the next one still added";
    EXPECT_FALSE(limits->state().statusHint) << "picking leaves the hint alone";

    // An undecodable file gets a tile with its size and a remove button, but no thumbnail.
    const QList<QWidget*> tiles = limits->findChildren<QWidget*>(u"screenshotTile"_s);
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[2]->findChildren<QWidget*>(u"screenshotThumbnail"_s).size(), 0);
    // 17 B is the byte count of the junk webp file's content.
    EXPECT_EQ(tiles[2]->findChild<QLabel*>(u"screenshotSize"_s)->text(), u"17 B"_s);
    EXPECT_NE(tiles[2]->findChild<QAbstractButton*>(u"removeScreenshot"_s), nullptr);
    // exact.png holds only x bytes, so no thumbnail can be decoded.
    EXPECT_EQ(tiles[0]->findChildren<QWidget*>(u"screenshotThumbnail"_s).size(), 0) << "junk bytes named .png";

    // A cancelled chooser changes nothing but the error line.
    pick(*limits, {});
    EXPECT_EQ(limits->state().screenshots.size(), 3U);
    EXPECT_FALSE(limits->state().errorMessage);
}

// The sheet's scrolling page and its row of tiles draw no focus ring: the controls in them are the
// Tab stops.
TEST_F(FeedbackSheetTest, NoTabStopIsAnUnseenScrollArea)
{
    const auto sheet = openSheet();
    pick(*sheet, {imageFile(u"a.png"_s), imageFile(u"b.png"_s)});
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    settle();
    // The widgets Tab reaches, which must include the message field and no scroll area.
    const QList<QWidget*> stops = tabStops(*sheet);
    EXPECT_TRUE(stops.contains(sheet->findChild<QWidget*>(u"messageField"_s)));
    for (const QWidget* stop : stops)
        EXPECT_EQ(qobject_cast<const QScrollArea*>(stop), nullptr) << stop->objectName().toStdString();
}

TEST_F(FeedbackSheetTest, RemovingATileKeepsTheOthersInOrder)
{
    const auto sheet = openSheet();
    pick(*sheet, {imageFile(u"a.png"_s), imageFile(u"b.png"_s), imageFile(u"c.png"_s)});
    // Looks the tiles up again on each call, since the list changes after each removal.
    const auto removeTile = [&](int index) {
        const QList<QWidget*> tiles = sheet->findChildren<QWidget*>(u"screenshotTile"_s);
        tiles.at(index)->findChild<QAbstractButton*>(u"removeScreenshot"_s)->click();
    };
    removeTile(1);
    EXPECT_EQ(names(*sheet), QStringList({u"a.png"_s, u"c.png"_s}));
    EXPECT_EQ(sheet->findChildren<QWidget*>(u"screenshotTile"_s).size(), 2);
    // The tile that remains first must still show its thumbnail.
    EXPECT_FALSE(sheet->findChildren<QWidget*>(u"screenshotTile"_s)
                     .at(0)
                     ->findChildren<QWidget*>(u"screenshotThumbnail"_s)
                     .isEmpty());
    removeTile(1);
    removeTile(0);
    EXPECT_TRUE(sheet->state().screenshots.empty());
    // Once the last tile is removed, the row is hidden.
    EXPECT_FALSE(sheet->findChild<QWidget*>(u"screenshotScroll"_s)->isVisibleTo(sheet.get()));
}

TEST_F(FeedbackSheetTest, OpenInBrowserHandsTheCurrentKindToTheWebFormAndSendsNothing)
{
    // Records the URLs the sheet hands out, so nothing is opened for real.
    const FakeXdgOpen opener;
    const auto sheet = openSheet(TruneLanguage::tr);
    button(*sheet, u"kindChip-general"_s)->click();
    fillIn(*sheet);
    button(*sheet, u"openInBrowser"_s)->click();
    ASSERT_TRUE(opener.waitForCalls(1));
    const QUrl opened(opener.calls().at(0).value(0));
    // The Turkish sheet opens the Turkish page on the same base URL as the upload.
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), server.url(u"/tr/geri-bildirim"_s));
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(u"type"_s), u"general"_s);
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(u"app"_s), u"truneupdate"_s);
    // Opening in the browser sends nothing to the service.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(sheet->state().errorMessage);
}

TEST_F(FeedbackSheetTest, EscapeCloseAndDoneCallTheCloseActionOnlyWhenThereIsOne)
{
    int closed = 0;
    const auto sheet = openSheet(TruneLanguage::en, [&] { ++closed; });
    // Escape in a field calls the close action.
    QTest::keyClick(sheet->findChild<QLineEdit*>(u"emailField"_s), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    button(*sheet, u"feedbackClose"_s)->click();
    EXPECT_EQ(closed, 2);
    fillIn(*sheet);
    button(*sheet, u"sendFeedback"_s)->click();
    ASSERT_TRUE(waitUntilSent(*sheet));
    button(*sheet, u"receiptDone"_s)->click();
    EXPECT_EQ(closed, 3);
    EXPECT_TRUE(sheet->state().receipt) << "closing changes no state";

    // An empty onClose: no close or done buttons, and Escape leaves the sheet shown.
    const auto open = openSheet(TruneLanguage::en, {});
    EXPECT_EQ(open->findChild<QAbstractButton*>(u"feedbackClose"_s), nullptr);
    EXPECT_EQ(open->findChild<QAbstractButton*>(u"receiptDone"_s), nullptr);
    QTest::keyClick(open->findChild<QLineEdit*>(u"emailField"_s), Qt::Key_Escape);
    EXPECT_TRUE(open->isVisible());
}

TEST_F(FeedbackSheetTest, ArabicLaysTheSheetOutRightToLeft)
{
    const auto arabic = openSheet(TruneLanguage::ar);
    EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(arabic->findChild<QLineEdit*>(u"emailField"_s)->layoutDirection(), Qt::RightToLeft);
    const QWidget* mark = arabic->findChild<QWidget*>(u"feedbackBrandMark"_s);
    // In right-to-left layout the brand mark sits in the right half.
    EXPECT_GT(mark->mapTo(arabic.get(), QPoint()).x(), arabic->width() / 2) << "the mark sits at the right";
    const auto english = openSheet(TruneLanguage::en);
    EXPECT_EQ(english->layoutDirection(), Qt::LeftToRight);
    // The Arabic text comes from the same truneText lookup, called with the Arabic language.
    EXPECT_EQ(button(*arabic, u"sendFeedback"_s)->text(),
        truneText(u"Send Feedback"_s, u"Geri Bildirimi Gönder"_s, TruneLanguage::ar));
    shoot(*arabic, u"feedback-sheet-composing-ar"_s);
}

TEST_F(FeedbackSheetTest, ASheetDestroyedMidUploadDropsTheResult)
{
    const HeldResponse held;
    server.setResponse(uploadPath, held.response(R"({"reference_code":"FB-LATE"})"));
    auto sheet = openSheet();
    fillIn(*sheet);
    pick(*sheet, {imageFile(u"a.png"_s)});
    button(*sheet, u"sendFeedback"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // The sheet is destroyed while the server still holds the reply.
    sheet.reset();
    held.release();
    TruneFeedbackSheet::waitForUploads();
    // Delivers any result queued for the destroyed sheet while the test is still running.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.waitUntilSettled());
    // The request still completes on the server side after the sheet is gone.
    EXPECT_TRUE(server.requests(uploadPath).at(0).completed);
}

TEST_F(FeedbackSheetTest, Screenshots)
{
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        TruneLanguage::setCurrent(language); // the error texts follow the interface language
        const QString suffix = u"-"_s + language.rawValue();
        const HeldResponse held;
        server.setResponse(uploadPath,
            held.response(
                R"({"reference_code":"FB-2026-0042","attachments_count":2,"message":"We read every note."})"));
        const auto sheet = openSheet(language);
        button(*sheet, u"kindChip-bug"_s)->click();
        fillIn(*sheet);
        auto* mime = new QMimeData;
        mime->setData(u"image/png"_s, FeedbackImages::encoded(FeedbackImages::stripes(QSize(640, 400)), "PNG"));
        paste(*sheet, mime);
        // A wide image and a file that is not a picture, so the shot shows tiles both with and
        // without a thumbnail.
        pick(*sheet, {imageFile(u"wide.png"_s, 900), file(u"notes.png"_s, "not a picture")});
        shoot(*sheet, u"feedback-sheet-composing"_s + suffix);

        button(*sheet, u"sendFeedback"_s)->click();
        ASSERT_TRUE(sheet->state().isSubmitting);
        // The held reply keeps the sheet in its sending state for this shot.
        shoot(*sheet, u"feedback-sheet-sending"_s + suffix);
        held.release();
        ASSERT_TRUE(waitUntilSent(*sheet));
        shoot(*sheet, u"feedback-sheet-receipt"_s + suffix);

        const auto failing = openSheet(language);
        // Only an incomplete address, so sending stops with the error state for the shot.
        QTest::keyClicks(failing->findChild<QLineEdit*>(u"emailField"_s), u"ada@"_s);
        button(*failing, u"sendFeedback"_s)->click();
        ASSERT_TRUE(waitUntilSent(*failing));
        shoot(*failing, u"feedback-sheet-error"_s + suffix);
    }
}
