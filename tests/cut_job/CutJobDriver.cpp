/*
 * Runs the real cut window without a user by putting a fake engine under it and handlers in place
 * of its message boxes and dialogs. A click on Cut reaches the handlers from SetUp, which record
 * what was shown in shown and queries and answer from query and answerQuestion. They read those
 * members at each call, so a test can change its answers between two cuts. A source has to be
 * opened before clips are marked, since opening supplies the first clip.
 */
#include "CutJobDriver.h"

#include "cut/UnitSelvaQuery.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

void CutJobTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(outputs.isValid());
    outFolder = outputs.path() + "/";
    query.Folder = outputs.path();
    SetProgramFolder(home.path() + "/");
    SetCurrentLanguage(QString());
    LoadDefaultMessages();
    SetMessageHandler([this](const TShownMessage& message) {
        shown.push_back(message);
        if (message.Buttons != TMsgButtons::YesNo)
            return TMsgResult::Ok;
        return answerQuestion ? answerQuestion(message) : TMsgResult::Yes;
    });
    SetModalHandler([this](QDialog& dialog) {
        auto* dialogQuery = qobject_cast<TFrmSelvaQuery*>(&dialog);
        if (!dialogQuery)
            return int(QDialog::Rejected);
        auto* recode = dialog.findChild<QRadioButton*>("RBtnRecode");
        // Recorded before any answer is applied, so the entry shows the dialog's own starting
        // state, also when it is then cancelled.
        queries.push_back({recode->isChecked(), dialogQuery->ExactStartChecked(), dialogQuery->LastFormatName,
                           dialogQuery->LastWidth, dialogQuery->LastHeight, dialogQuery->LastFrameRate});
        if (!query.Ok)
            return int(QDialog::Rejected);
        dialog.findChild<QLineEdit*>("EditPath")->setText(query.Folder);
        dialog.findChild<QRadioButton*>(query.Recode ? "RBtnRecode" : "RBtnSelva")->setChecked(true);
        dialogQuery->SetExactStart(query.ExactStart);
        if (query.EditProfile)
            query.EditProfile(dialogQuery->Profile);
        // Starting from Rejected means that Accepted can only come from BtnOkClick; if it declines
        // the input, the window sees a cancel.
        dialog.setResult(QDialog::Rejected);
        dialogQuery->BtnOkClick();
        return dialog.result();
    });
    ff::InstallEngine(&engine);
    // Created last, so the constructor already finds the folder, texts, handlers and engine in
    // place.
    window = std::make_unique<TFrmSelva>();
}

void CutJobTest::TearDown() {
    // The window goes first, while the engine and the handlers it may still call are installed.
    window.reset();
    ff::InstallEngine(nullptr);
    SetMessageHandler(nullptr);
    SetModalHandler(nullptr);
}

void CutJobTest::ResetWindow() {
    window.reset();
    for (const QFileInfo& file : QDir(outputs.path()).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::remove(file.absoluteFilePath());
    shown.clear();
    queries.clear();
    window = std::make_unique<TFrmSelva>();
}

void CutJobTest::OpenSource(const QString& path) {
    ASSERT_TRUE(window->FFPlayer.Open(path.toStdString(), nullptr, true));
    ASSERT_NE(engine.Player(), nullptr);
    // Delivers the open event by hand, as the fake player waits for the test to fire it.
    engine.Player()->FireFileOpen();
}

void CutJobTest::MarkClip(int index, int64_t start, int64_t end) {
    window->SelectItem(index, true);
    // Tag 1 is the end and tag 0 the start. The checks below catch a window that shifted either
    // one.
    window->SetTagTime(1, true, end);
    window->SetTagTime(0, true, start);
    ASSERT_EQ(window->Items[index].StartPos, start);
    ASSERT_EQ(window->Items[index].EndPos, end);
}

void CutJobTest::AddClip(int64_t start, int64_t end) {
    window->BtnAddItemClick();
    MarkClip(window->Items.size() - 1, start, end);
}

void CutJobTest::PutFile(const QString& name, const QByteArray& content) {
    QFile file(outFolder + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray CutJobTest::ReadFile(const QString& name) const {
    QFile file(outFolder + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

fake::TFakeEncoder& CutJobTest::Encoder() {
    window->FFEncoderDo.Decoder(); // makes the component live
    return *engine.Encoder();
}
