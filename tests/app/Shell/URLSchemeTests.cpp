// The quorvel: scheme from outside: a second start of the editor hands its URLs to the
// running instance over the private socket, and the desktop files that register the scheme
// and the document types validate.
#include "ServicesTestSupport.h"

#include "app/Shell/QVSingleInstance.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

using namespace QuorvelTest;

TEST_F(ServicesTest, ASecondStartHandsItsURLsToTheRunningInstance)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../app/quorvel");
    ASSERT_TRUE(QFile::exists(program));
    ASSERT_FALSE(QVSingleInstance::socketPath().isEmpty());
    QVSingleInstance instance;
    ASSERT_EQ(instance.start({}, "/"), QVSingleInstance::Listening);
    QObject::connect(&instance, &QVSingleInstance::documentsHandedOver, controller.get(),
                     [this](const QStringList& arguments, const QString& folder) {
                         controller->openHandedOverDocuments(arguments, folder);
                     });

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    second.setProcessEnvironment(environment);
    second.start(program, {"--no-redirect", "quorvel://license-agreement", "quorvel://nope"});
    ASSERT_TRUE(processEventsUntil([&] { return !alert->shown.isEmpty(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(alert->shown,
              QStringList{"Unhandled Quorvel Control Message | Encountered unhandled \"nope\" message |  |  | "});
    int panels = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "QVInformationPanel" && widget->windowTitle() == "License Agreement") {
            ++panels;
            widget->close();
        }
    }
    EXPECT_EQ(panels, 1);
    instance.stop();
}

TEST(DesktopFiles, TheLauncherAndTheMIMETypesValidate)
{
    const QString folder = platform::Paths::resourcesFolder() + "/desktop";
    const QString desktop = folder + "/org.quorvel.Quorvel.desktop";
    QProcess validate;
    validate.start("desktop-file-validate", {desktop});
    ASSERT_TRUE(validate.waitForStarted()) << "desktop-file-validate is missing (desktop-file-utils)";
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    QFile file(desktop);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    EXPECT_TRUE(lines.filter(QRegularExpression("^MimeType=.*(^|[=;])x-scheme-handler/quorvel;")).size() == 1);
    EXPECT_TRUE(lines.contains("Exec=quorvel %U"));  // URLs, not only paths

    // The MIME package builds a database of its own.
    QTemporaryDir database;
    QDir(database.path()).mkpath("packages");
    ASSERT_TRUE(QFile::copy(folder + "/org.quorvel.Quorvel.mime.xml", database.path() + "/packages/quorvel.xml"));
    QProcess update;
    update.start("update-mime-database", {database.path()});
    ASSERT_TRUE(update.waitForStarted());
    ASSERT_TRUE(update.waitForFinished(30000));
    EXPECT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
    QFile globs(database.path() + "/globs2");
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    const QByteArray text = globs.readAll();
    EXPECT_TRUE(text.contains("application/x-xsd+xml:*.xsd"));
    EXPECT_TRUE(text.contains("application/xslt+xml:*.xslt"));
}
