// The desktop seams with their real Qt behaviour (offscreen) and with test handlers.
#include "widgets/Seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A copy of what a message box showed, taken while it was open, so a test can check it after the
// box has gone.
struct TSeenBox {
    QString Text;
    QString Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

// Once the box is up, reads what it shows and lets `answer` close it.
TSeenBox AnswerNextBox(std::function<void(QMessageBox*)> answer, std::function<void()> show) {
    TSeenBox seen;
    // Queued before show() is called, because show() blocks until the box is closed; the timer
    // then fires inside the box's own event loop. Capturing by reference works since this function
    // does not return before show() does.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Returns from the lambda only, so answer is never called with a null box.
        ASSERT_NE(box, nullptr);
        // Read before answering, as the answer closes the box.
        seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        answer(box);
    });
    show();
    return seen;
}

TEST(ShowMessage, QuestionBoxAnswersYesOrNo) {
    // Starts with a value neither button gives, so an unchanged result would be noticed.
    TMsgResult result = TMsgResult::Ok;
    const TSeenBox seen = AnswerNextBox(
        [](QMessageBox* box) { box->button(QMessageBox::No)->click(); },
        [&] { result = ShowMessage("Remove them?", "Information", TMsgIcon::Question, TMsgButtons::YesNo); });
    EXPECT_EQ(result, TMsgResult::No);
    EXPECT_EQ(seen.Text, "Remove them?");
    EXPECT_EQ(seen.Title, "Information");
    EXPECT_EQ(seen.Icon, QMessageBox::Question);
    EXPECT_EQ(seen.Buttons, QMessageBox::Yes | QMessageBox::No);

    AnswerNextBox(
        [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); },
        [&] { result = ShowMessage("Sure?", "Information", TMsgIcon::Question, TMsgButtons::YesNo); });
    EXPECT_EQ(result, TMsgResult::Yes);

    // Escape counts as No. The previous answer was Yes, so a result that was not updated would
    // fail here.
    AnswerNextBox(
        [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
        [&] { result = ShowMessage("Sure?", "Information", TMsgIcon::Question, TMsgButtons::YesNo); });
    EXPECT_EQ(result, TMsgResult::No);
}

// The call leaves out the buttons argument, and the default is a single Ok button.
TEST(ShowMessage, ErrorBoxHasOneOkButton) {
    TMsgResult result = TMsgResult::No;
    const TSeenBox seen = AnswerNextBox([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); },
                                        [&] { result = ShowMessage("Failed.", "Error", TMsgIcon::Error); });
    EXPECT_EQ(result, TMsgResult::Ok);
    EXPECT_EQ(seen.Icon, QMessageBox::Critical);
    EXPECT_EQ(seen.Buttons, QMessageBox::Ok);
}

TEST(ShowMessage, HandlerAnswersInsteadOfABox) {
    TShownMessage asked{};
    // With a handler set, no box opens: the handler gets the full request and its answer becomes
    // the result of ShowMessage.
    SetMessageHandler([&](const TShownMessage& message) {
        asked = message;
        return TMsgResult::Yes;
    });
    EXPECT_EQ(ShowMessage("Cancel?", "Information", TMsgIcon::Warning, TMsgButtons::YesNo), TMsgResult::Yes);
    SetMessageHandler(nullptr);
    EXPECT_EQ(asked.Text, "Cancel?");
    EXPECT_EQ(asked.Caption, "Information");
    EXPECT_EQ(asked.Icon, TMsgIcon::Warning);
    EXPECT_EQ(asked.Buttons, TMsgButtons::YesNo);
}

TEST(RunModal, RunsTheDialogOrTheHandler) {
    QDialog dialog;
    // Queued first because RunModal blocks; the dialog is accepted as soon as its loop runs.
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    EXPECT_EQ(RunModal(dialog), QDialog::Accepted);

    // The handler answers -1 for any other name, so Rejected proves that it was given this very
    // dialog.
    SetModalHandler(
        [](QDialog& shown) { return shown.objectName() == "FrmSelvaQuery" ? QDialog::Rejected : -1; });
    dialog.setObjectName("FrmSelvaQuery");
    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
    // The handler replaces running the dialog, so it was not shown a second time.
    EXPECT_FALSE(dialog.isVisible());
    SetModalHandler(nullptr);
}

// Receives what QDesktopServices would hand to the desktop.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Has to be a slot, because QDesktopServices finds it by the name "Open" given at
    // registration.
    void Open(const QUrl& url) { urls << url; }
};

// A plain path is turned into a file address, even with a space in it, while a web address passes
// through unchanged. Catching both schemes keeps the test from starting desktop programs.
TEST(OpenWithDesktop, PathsBecomeFileAddressesAndAddressesStay) {
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    EXPECT_TRUE(OpenWithDesktop("/opt/orvia/Help/guide.html"));
    EXPECT_TRUE(OpenWithDesktop("https://example.org/guide"));
    EXPECT_TRUE(OpenWithDesktop("/data/my clips"));
    // Unregistered before the assertions, one of which can end the test early and destroy the
    // catcher.
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");

    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile("/opt/orvia/Help/guide.html"));
    EXPECT_EQ(catcher.urls[1], QUrl("https://example.org/guide"));
    EXPECT_EQ(catcher.urls[2].toLocalFile(), "/data/my clips");
}

// Each handler stands in for a picker dialog: the request reaches it as given, and its answer is
// returned to the caller. The folder handler appends to the start folder, so "/v" comes back as
// "/v/chosen".
TEST(PickerSeams, HandlersAnswerWithoutADialog) {
    TOpenFileRequest asked;
    SetOpenFilesHandler([&](const TOpenFileRequest& request) {
        asked = request;
        return QStringList{"/v/a.mp4", "/v/b.mp4"};
    });
    SetFolderHandler([](const QString& start) { return start + "/chosen"; });
    const QStringList files = GetOpenFileNames(nullptr, {"Open", "/v", "Video (*.mp4)", true});
    const QString folder = GetExistingFolder(nullptr, "", "/v");
    // Cleared because the first handler refers to a local of this test.
    SetOpenFilesHandler(nullptr);
    SetFolderHandler(nullptr);

    EXPECT_EQ(files, QStringList({"/v/a.mp4", "/v/b.mp4"}));
    EXPECT_EQ(asked.StartFolder, "/v");
    EXPECT_TRUE(asked.Multiple);
    EXPECT_EQ(folder, "/v/chosen");
}

} // namespace

#include "SeamsTest.moc"
