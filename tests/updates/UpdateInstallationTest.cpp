/*
 * Tests the in-app installation at three levels. The state machine is driven through scripted
 * steps, whose callbacks are stored so that a test decides when a download progresses, ends or
 * fails. The same script then sits behind the real sheet to check keys, buttons and closing.
 * Finally the real preparation downloads a package from a local HTTPS server, and the tests
 * examine the staging folder it leaves or its failure text.
 */
#include "updates/UpdateInstallation.h"

#include "ApplicationFolderFixture.h"
#include "LocalHttpsServer.h"
#include "kit/SheetWindow.h"
#include "platform/Sha256.h"
#include "support/EventLoopWait.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdateInstallError.h"
#include "updates/UpdateInstallationWindow.h"
#include "updates/UpdatePreparation.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every test of this program shares one QApplication, made before the first test runs and kept to
// the end of the process: the network and TLS objects the tests made leave state that the
// application's destructor trips over.
class KeptWidgetApplication : public testing::Environment
{
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, which must stay valid as long as it
        // lives, so they are static too.
        static int argc = 1;
        static char name[] = "kestrela-updates-tests";
        static char *argv[] = {name, nullptr};
        // The static initialiser runs once, so a repeated SetUp, as with repeated test runs, makes
        // no second application.
        static QApplication *application = new QApplication(argc, argv);
        Q_UNUSED(application);
    }
};
// Initialising this variable registers the environment before the tests are run; GoogleTest takes
// ownership of the object.
const testing::Environment *const widgetApplication =
    testing::AddGlobalTestEnvironment(new KeptWidgetApplication);

const UpdateRelease offered{"1.4.2", "512", QUrl("https://h/"), std::nullopt};

// Steps whose outcomes the test gives by hand.
struct ScriptedSteps
{
    // Both flags are read at the moment a step asks, so a test can change the answer between the
    // start of a download and its end.
    bool canRestart = true;
    bool alone = true;
    // The callbacks stay empty until the installation calls the matching step; calling one earlier
    // throws std::bad_function_call.
    std::function<void(double)> progress;
    std::function<void()> verifying;
    std::function<void(UpdateInstallation::Steps::Prepared)> prepared;
    std::function<void()> beforeQuit;
    std::function<void(std::optional<QString>)> handedOver;
    QStringList removed;
    int preparations = 0;

    // The steps hold this object's address, so it must outlive the installation and must not be
    // moved. The tests declare the script first for that reason.
    UpdateInstallation::Steps steps()
    {
        UpdateInstallation::Steps s;
        s.canRestart = [this] { return canRestart; };
        s.isOnlyInstance = [this] { return alone; };
        // Stores the callbacks and returns without calling any, which leaves the installation
        // running until the test calls `prepared`.
        s.prepare = [this](auto p, auto v, auto done) {
            ++preparations;
            progress = p;
            verifying = v;
            prepared = done;
        };
        s.handOver = [this](const QString &, auto before, auto done) {
            beforeQuit = before;
            handedOver = done;
        };
        s.removeStaging = [this](const QString &staging) { removed.append(staging); };
        return s;
    }
};

} // namespace

TEST(UpdateInstallation, WalksFromOfferToHandOver)
{
    ScriptedSteps script;
    UpdateInstallation installation(offered, script.steps());
    EXPECT_EQ(installation.view().detail,
              "Версия 1.4.2, сборка 512. После установки Kestrela откроется снова.");
    EXPECT_EQ(installation.view().updateTitle, "Обновить");
    EXPECT_EQ(installation.view().laterTitle, "Позже");
    EXPECT_FALSE(installation.view().progressVisible);

    installation.install();
    EXPECT_EQ(installation.view().detail, "Загрузка обновления…");
    EXPECT_TRUE(installation.view().progressVisible);
    EXPECT_FALSE(installation.view().buttonsEnabled);
    installation.install();
    EXPECT_EQ(script.preparations, 1) << "a second press while running starts nothing";
    script.progress(0.25);
    EXPECT_DOUBLE_EQ(installation.view().progress, 0.25);
    script.verifying();
    EXPECT_EQ(installation.view().detail, "Проверка установщика…");
    EXPECT_DOUBLE_EQ(installation.view().progress, 1.0);
    // The pair is the staged path and the failure text; an empty text means success and leads on
    // to the hand-over step.
    script.prepared({"/apps/.kestrela-update-X/replacement.app", {}});
    EXPECT_EQ(installation.view().detail, "Установка и перезапуск Kestrela…");
    bool ended = false;
    QObject::connect(&installation, &UpdateInstallation::endRequested, [&ended] { ended = true; });
    // Stands for the moment the hand-over is about to quit the application; the sheet must ask to
    // be closed by then.
    script.beforeQuit();
    EXPECT_TRUE(ended);
}

TEST(UpdateInstallation, FailuresShowTheirTextAndOfferARetry)
{
    ScriptedSteps script;
    UpdateInstallation installation(offered, script.steps());

    // The store is asked before anything is downloaded, so the count of preparations stays at 0.
    script.canRestart = false;
    installation.install();
    EXPECT_EQ(installation.view().detail, describe(UpdateInstallError::busy));
    EXPECT_EQ(script.preparations, 0);
    EXPECT_EQ(installation.view().updateTitle, "Обновить")
        << "a refusal before the download changes only the text";

    script.canRestart = true;
    installation.install();
    // The failure text reaches the sheet as given. Unlike the refusal above, a failure after the
    // start also renames the buttons.
    script.prepared({{}, describe(UpdateInstallError::access)});
    EXPECT_EQ(installation.view().detail, "Сервер не разрешил скачать эту сборку Kestrela. Попробуй позже.");
    EXPECT_EQ(installation.view().updateTitle, "Повторить");
    EXPECT_EQ(installation.view().laterTitle, "Закрыть");
    EXPECT_TRUE(installation.view().buttonsEnabled);
    EXPECT_FALSE(installation.view().progressVisible);

    // The store became busy during the download: the prepared folder goes.
    installation.install();
    EXPECT_EQ(script.preparations, 2);
    script.canRestart = false;
    script.prepared({"/apps/.kestrela-update-Y/replacement.app", {}});
    EXPECT_EQ(installation.view().detail, "Дождись окончания текущей операции Kestrela и попробуй ещё раз.");
    // The folder to remove is the parent of the staged path:
    // `/apps/.kestrela-update-Y/replacement.app` gives `/apps/.kestrela-update-Y`.
    EXPECT_EQ(script.removed, QStringList{"/apps/.kestrela-update-Y"});

    script.canRestart = true;
    // A second running instance blocks the installation just as a busy store does, with the same
    // text, although `canRestart` is true again.
    script.alone = false;
    installation.install();
    script.prepared({"/apps/.kestrela-update-Z/replacement.app", {}});
    EXPECT_EQ(installation.view().detail, describe(UpdateInstallError::busy));

    script.alone = true;
    installation.install();
    script.prepared({"/apps/.kestrela-update-W/replacement.app", {}});
    // A text passed here means the hand-over failed after a good preparation, so the sheet still
    // has a staging folder to remove.
    script.handedOver(describe(UpdateInstallError::preparation));
    EXPECT_EQ(installation.view().detail,
              "Не удалось подготовить приложение к установке. Проверь свободное место и попробуй ещё раз.");
    EXPECT_EQ(script.removed.last(), "/apps/.kestrela-update-W");
}

TEST(UpdateInstallationWindow, ReturnInstallsAndEscapePostponesUnlessRunning)
{
    QWidget parent;
    parent.show();
    ScriptedSteps script;
    QDialog *sheet =
        UpdateInstallationWindow::makeSheet(new UpdateInstallation(offered, script.steps()), &parent);
    UpdateInstallationWindow *window = UpdateInstallationWindow::of(*sheet);
    SheetWindow::open(*sheet);
    EXPECT_EQ(sheet->windowTitle(), "Доступно обновление Kestrela");
    EXPECT_EQ(sheet->size(), QSize(460, 200));
    EXPECT_EQ(window->progress()->accessibleName(), "Ход загрузки обновления");
    EXPECT_FALSE(window->progress()->isVisible());

    // The key goes to the sheet rather than to a button, so this also checks that Return is bound
    // to the update action.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(script.preparations, 1);
    EXPECT_FALSE(window->laterButton()->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible()) << "Escape cannot close the sheet while the installation runs";
    sheet->close();
    EXPECT_TRUE(sheet->isVisible()) << "nor can the window's close button";

    // The failure ends the running state, which is what lets the Escape below close the sheet that
    // refused it before.
    script.prepared({{}, describe(UpdateInstallError::download)});
    EXPECT_EQ(window->updateButton()->text(), "Повторить");
    EXPECT_EQ(window->laterButton()->text(), "Закрыть");
    EXPECT_EQ(window->detail()->text(), describe(UpdateInstallError::download));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    // The sheet's steps point into `script`. Locals are destroyed in reverse order, so without
    // this line `script` would be gone before `parent` deleted the sheet.
    delete sheet;
}

// The real preparation: a package made from an application folder, served over HTTPS on loopback,
// downloaded next to the installed folder, checked, unpacked and examined.
class RealPreparation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<LocalHttpsServer>();
        // Resolves links in the temporary path, because staging paths are later compared with
        // `root` as text.
        root = QFileInfo(temp.path()).canonicalFilePath();
        ASSERT_TRUE(ApplicationFolderFixture::writeInstalledAndNext(root));
        ASSERT_TRUE(UpdateArchive::pack(root + "/build/Kestrela", root + "/Kestrela-1.1.tar.xz", 0));
        QFile package(root + "/Kestrela-1.1.tar.xz");
        ASSERT_TRUE(package.open(QIODevice::ReadOnly));
        // The same bytes are served and used for the announced size and digest, so the record
        // matches the package unless a test alters the digest.
        bytes = package.readAll();
        server->serve("/k/Kestrela-1.1.tar.xz", {200, bytes, {}});
    }

    // Runs one preparation to its end and returns its result. The digest is a parameter so that a
    // test can announce a wrong one.
    UpdatePreparation::Result prepare(const QString &digest)
    {
        UpdatePreparation::Request request;
        request.installer = {server->url("/k/Kestrela-1.1.tar.xz"), digest, bytes.size()};
        request.release = {"1.1", "2", QUrl("https://h/"), std::nullopt};
        request.installed = root + "/apps/Kestrela";
        // Without this certificate the connection to the local server would not be trusted and the
        // download would fail.
        request.transport.tls.addCaCertificate(server->certificate());
        UpdatePreparation preparation(request);
        std::optional<UpdatePreparation::Result> result;
        bool verifying = false;
        QObject::connect(&preparation, &UpdatePreparation::verifying, [&verifying] { verifying = true; });
        QObject::connect(&preparation, &UpdatePreparation::finished,
                         [&result](UpdatePreparation::Result r) { result = r; });
        preparation.start();
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        // Verification must have been announced for a success and for a failure found in the
        // package, but not when the download itself failed. With no result in time the expected
        // value is false.
        EXPECT_EQ(verifying, result && result->failure != describe(UpdateInstallError::download));
        // After a timeout this returns an empty result, which reads like a success; the failed
        // wait above has already marked the test as failed.
        return result.value_or(UpdatePreparation::Result{});
    }

    QStringList stagingFolders() const
    {
        // The names begin with a dot, so without QDir::Hidden the list would be empty even when a
        // folder was left behind.
        return QDir(root + "/apps").entryList({".kestrela-update-*"}, QDir::Dirs | QDir::Hidden);
    }

    std::unique_ptr<LocalHttpsServer> server;
    QTemporaryDir temp;
    QString root;
    QByteArray bytes;
};

TEST_F(RealPreparation, StagesTheCheckedApplicationBesideTheInstalledOne)
{
    const UpdatePreparation::Result result = prepare(Sha256::hexOf(bytes));
    ASSERT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
    const QString staging = QFileInfo(result.staged).absolutePath();
    EXPECT_EQ(QFileInfo(staging).absolutePath(), root + "/apps");
    // The staged application is the sole entry, so the downloaded archive must not remain beside
    // it.
    EXPECT_EQ(QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"replacement.app"});
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(staging).constData(), &info), 0);
    // The mask keeps the permission bits with setuid, setgid and sticky. Exactly 0700 matters
    // because the helper refuses a staging folder open to others.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(QFileInfo::exists(result.staged + "/bin/kestrela"));
}

TEST_F(RealPreparation, AWrongDigestLeavesNoStagingFolder)
{
    QString digest = Sha256::hexOf(bytes);
    // Changes one digit and keeps the text valid hexadecimal: an `a` becomes `b`, anything else
    // becomes `a`, so the result differs from the true digest whatever it was.
    digest[5] = digest[5] == u'a' ? u'b' : u'a';
    const UpdatePreparation::Result result = prepare(digest);
    EXPECT_EQ(result.failure, describe(UpdateInstallError::signature));
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(RealPreparation, AnInstalledFolderThatIsALinkIsRefusedBeforeAnyDownload)
{
    // QFile::link takes the target first: `linked` points to the real installed folder, so being a
    // link is what sets this path apart.
    ASSERT_TRUE(QFile::link(root + "/apps/Kestrela", root + "/linked"));
    UpdatePreparation::Request request;
    request.installer = {server->url("/k/Kestrela-1.1.tar.xz"), Sha256::hexOf(bytes), bytes.size()};
    request.release = {"1.1", "2", QUrl("https://h/"), std::nullopt};
    request.installed = root + "/linked";
    UpdatePreparation preparation(request);
    std::optional<UpdatePreparation::Result> result;
    QObject::connect(&preparation, &UpdatePreparation::finished,
                     [&result](UpdatePreparation::Result r) { result = r; });
    preparation.start();
    // No event loop has run since `start`, so the refusal has to be reported from within that
    // call.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->failure, describe(UpdateInstallError::location));
    EXPECT_TRUE(server->requests().isEmpty());
}
