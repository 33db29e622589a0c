// A join window on the fake engine with an output folder of its own and the options dialog
// answered as the test sets: OK by default, or Cancel, with the encoding settings on the way.
#pragma once

#include "DialogDriver.h"
#include "JoinDriver.h"

#include "widgets/BitmapButton.h"

#include <QDialog>
#include <QDir>
#include <QFile>

#include <functional>
#include <string>

inline void Press(QDialog& dialog, const char* button) {
    QTest::mouseClick(Control<QAbstractButton>(dialog, button), Qt::LeftButton);
}

class JoinJobTest : public JoinTest {
protected:
    void SetUp() override {
        JoinTest::SetUp();
        out = home.path() + "/out";
        ASSERT_TRUE(QDir().mkpath(out));
        window->OutputFolder = out + "/";
        SetModalHandler([this](QDialog& dialog) {
            dialog.setResult(QDialog::Rejected);
            ShowActive(dialog);
            if (dialog.objectName() == "FrmMyEncode") {
                if (settings)
                    settings(dialog);
            } else {
                ++queries;
                if (openSettings)
                    Press(dialog, "BtnSetting");
                if (!cancelQuery)
                    Press(dialog, "BtnOk");
                if (afterOk)
                    afterOk();
            }
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
    }
    void TearDown() override {
        SetModalHandler(nullptr);
        JoinTest::TearDown();
    }

    void Join() { QTest::mouseClick(window->BtnJoin, Qt::LeftButton); }
    fake::TFakeEncoder& Encoder() { return *engine.Encoder(); }
    // What the transcoder holds and how often it started; none before it is first used.
    int TaskCount() const { return engine.Encoder() ? engine.Encoder()->TasksCount() : 0; }
    int StartCount() const { return engine.Encoder() ? engine.Encoder()->Starts : 0; }
    size_t PlayerCalls() const { return engine.Player() ? engine.Player()->Calls.size() : 0; }
    fake::TFakeJoiner& Joiner() { return *engine.Joiner(); }
    std::string Local(QChar letter) { return QFile::encodeName(FileOf(letter)).toStdString(); }
    fake::TFakeMedia Sized(int width, int height) const {
        fake::TFakeMedia media = engine.Media;
        media.Width = width;
        media.Height = height;
        return media;
    }
    static void WriteFile(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString out; // the output folder, without its trailing "/"
    int queries = 0;
    bool cancelQuery = false;
    bool openSettings = false;
    std::function<void(QDialog&)> settings;
    std::function<void()> afterOk; // runs once the dialog has closed, before the job is built
};
