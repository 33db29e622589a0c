// A program folder of the test's own with language packs in it, the launcher created as the
// program creates it, and every message box and modal window answered by the test.
#pragma once

#include "app/UnitVanta.h"
#include "widgets/Seams.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file under the program folder, its folders created.
    void WriteFile(const QString& relativePath, const QByteArray& bytes);
    // Lug.idx, the .isl files and the flags that ship with the program.
    void InstallShippedPacks();
    void SaveLanguage(const QString& name); // LANGUAGE/Default in Options.ini
    QString OptionsText() const;
    std::unique_ptr<TFrmVanta> CreateLauncher();
    // Presses Cut in the launcher; `inspect` sees the cut window that runs, which then closes.
    void RunCutWindow(TFrmVanta& launcher, const std::function<void(QDialog&)>& inspect);

    QTemporaryDir folder;
    std::vector<TShownMessage> shown;
};

void EnterWidget(QWidget* widget);
