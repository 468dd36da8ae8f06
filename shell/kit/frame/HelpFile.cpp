#include "shell/kit/frame/HelpFile.h"

#include <QCoreApplication>
#include <QVariant>

// The path is kept on the one application object too, so that every copy of the kit in the
// process (a shared library carries its own) opens the host's help file.
namespace {
constexpr const char* kHelpFileProperty = "shell.kit.helpFilePath";

std::string& helpFilePath() {
    static std::string path;
    return path;
}
}  // namespace

void SetHelpFilePath(const std::string& path) {
    helpFilePath() = path;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kHelpFileProperty, QByteArray::fromStdString(path));
}

const std::string& GetHelpFilePath() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant value = app->property(kHelpFileProperty);
        if (value.isValid()) helpFilePath() = value.toByteArray().toStdString();
    }
    return helpFilePath();
}
