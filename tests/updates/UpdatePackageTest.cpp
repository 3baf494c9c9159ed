#include "ApplicationFolderFixture.h"
#include "ArchiveFixture.h"
#include "platform/BundleManifest.h"
#include "platform/SettingsSuite.h"
#include "platform/Sha256.h"
#include "store/Store.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"
#include "support/TestImages.h"
#include "updates/ApplicationFolderCheck.h"
#include "updates/TreePolicy.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdateInstallHelper.h"
#include "updates/UpdatePreparation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef KESTRELA_APP_DIR
#error "KESTRELA_APP_DIR must name the built application folder"
#endif

namespace {

const QByteArray elf = ApplicationFolderFixture::elfHeader(62);

QList<ArchiveEntrySpec> honestPackage()
{
    ApplicationFolderFixture app;
    app.version = "1.1";
    app.build = "2";
    return {
        {"Kestrela/", AE_IFDIR, 0755},
        {"Kestrela/kestrela-bundle.json", AE_IFREG, 0644, app.manifest()},
        {"Kestrela/bin/", AE_IFDIR, 0755},
        {"Kestrela/bin/kestrela", AE_IFREG, 0755, elf},
        {"Kestrela/share/", AE_IFDIR, 0755},
        {"Kestrela/share/current", AE_IFLNK, 0777, {}, "../bin"},
    };
}

} // namespace

TEST(TreePolicy, LinksMayClimbOnlyAtTheirStartAndNeverOut)
{
    struct Case
    {
        const char *link, *target;
        bool inside;
    };
    const Case cases[] = {
        {"share/current", "../bin", true},
        {"share/here", ".", true},
        {"a", "b/c", true},
        {"share/python3", "/usr/bin/python3", false},
        {"share/up", "../..", false},
        {"a", "../etc", false},
        // "b" may itself be a link to the folder's root; a ".." after it would leave the tree.
        {"a", "b/../..", false},
        {"a", "b/..", false},
        {"a", "", false},
        // The tree's root itself: a link there is no tree.
        {"", "Kestrela-1.1", false},
        {"/", ".", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TreePolicy::linkStaysInside(c.link, c.target), c.inside) << c.link << " -> " << c.target;
}

TEST(UpdateArchive, PackedFolderUnpacksToTheSameTree)
{
    QTemporaryDir temp;
    ApplicationFolderFixture app;
    ASSERT_TRUE(app.writeAt(temp.filePath("source")));
    QDir().mkpath(temp.filePath("source/share"));
    ASSERT_TRUE(QFile::link("../bin", temp.filePath("source/share/current")));
    const QString package = temp.filePath("Kestrela.tar.xz");
    ASSERT_TRUE(UpdateArchive::pack(temp.filePath("source"), package, 0));

    QDir().mkpath(temp.filePath("out"));
    EXPECT_EQ(UpdateArchive::unpack(package, temp.filePath("out")), std::nullopt);
    QFile program(temp.filePath("out/Kestrela/bin/kestrela"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), elf);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(QFileInfo(temp.filePath("out/Kestrela/share/current")).symLinkTarget(),
              QFileInfo(temp.filePath("out/Kestrela/bin")).absoluteFilePath());
    EXPECT_EQ(UpdateArchive::firstRefusal(temp.filePath("out/Kestrela")), std::nullopt);
}

TEST(UpdateArchive, RefusesEveryEntryThatBreaksThePackageRules)
{
    struct Case
    {
        const char *what;
        ArchiveEntrySpec entry;
        UpdateInstallError error;
    };
    const Case cases[] = {
        {"absolute name", {"/tmp/kestrela-evil", AE_IFREG, 0644, "x"}, UpdateInstallError::signature},
        {"dot-dot name", {"Kestrela/../evil", AE_IFREG, 0644, "x"}, UpdateInstallError::signature},
        {"outside the root folder", {"Other/file", AE_IFREG, 0644, "x"}, UpdateInstallError::signature},
        {"set-user-id", {"Kestrela/bin/tool", AE_IFREG, 04755, elf}, UpdateInstallError::signature},
        {"set-group-id", {"Kestrela/bin/tool", AE_IFREG, 02755, elf}, UpdateInstallError::signature},
        {"device node",
         {"Kestrela/null", AE_IFCHR, 0666, {}, {}, {}, makedev(1, 3)},
         UpdateInstallError::signature},
        {"fifo", {"Kestrela/pipe", AE_IFIFO, 0644}, UpdateInstallError::signature},
        {"absolute link", {"Kestrela/etc", AE_IFLNK, 0777, {}, "/etc"}, UpdateInstallError::signature},
        {"link climbing out",
         {"Kestrela/bin/up", AE_IFLNK, 0777, {}, "../../.."},
         UpdateInstallError::signature},
        {"hard link to outside",
         {"Kestrela/passwd", AE_IFREG, 0644, {}, {}, "/etc/passwd"},
         UpdateInstallError::signature},
        {"world-writable file", {"Kestrela/bin/tool", AE_IFREG, 0757, elf}, UpdateInstallError::signature},
        {"world-writable folder", {"Kestrela/cache/", AE_IFDIR, 0777}, UpdateInstallError::signature},
        {"sticky folder", {"Kestrela/cache/", AE_IFDIR, 01755}, UpdateInstallError::signature},
        {"line feed in a name", {"Kestrela/bin/a\nb", AE_IFREG, 0644, "x"}, UpdateInstallError::signature},
        {"line feed in a link",
         {"Kestrela/bin/l", AE_IFLNK, 0777, {}, "a\nb"},
         UpdateInstallError::signature},
        {"the application folder a link",
         {"Kestrela", AE_IFLNK, 0777, {}, "Kestrela-1.1"},
         UpdateInstallError::signature},
        {"the application folder a link, written as a folder",
         {"Kestrela/", AE_IFLNK, 0777, {}, "."},
         UpdateInstallError::signature},
        {"a link without a target",
         {"Kestrela/bin/none", AE_IFLNK, 0777, {}, ""},
         UpdateInstallError::signature},
    };
    for (const Case &c : cases) {
        QTemporaryDir temp;
        QList<ArchiveEntrySpec> entries = honestPackage();
        entries.append(c.entry);
        const QString package = temp.filePath("p.tar.xz");
        ASSERT_TRUE(writeArchive(package, entries)) << c.what;
        QDir().mkpath(temp.filePath("out"));
        EXPECT_EQ(UpdateArchive::unpack(package, temp.filePath("out")), c.error) << c.what;
        EXPECT_FALSE(QFileInfo::exists("/tmp/kestrela-evil")) << c.what;
    }
}

// A small package that unpacks to far more than a program folder packs from is refused once its
// bytes pass the limit, with no more than the limit written.
TEST(UpdateArchive, APackageUnpackingFarBeyondItsSizeIsRefusedAtTheLimit)
{
    QTemporaryDir temp;
    QList<ArchiveEntrySpec> entries = honestPackage();
    entries.append({"Kestrela/share/zeros", AE_IFREG, 0644, QByteArray(8 << 20, '\0')});
    const QString package = temp.filePath("bomb.tar.xz");
    ASSERT_TRUE(writeArchive(package, entries));
    const qint64 limit = UpdateArchive::unpackedByteLimit(QFileInfo(package).size());
    ASSERT_LT(limit, 8 << 20);
    QDir().mkpath(temp.filePath("out"));
    EXPECT_EQ(UpdateArchive::unpack(package, temp.filePath("out")), UpdateInstallError::preparation);
    EXPECT_LE(QFileInfo(temp.filePath("out/Kestrela/share/zeros")).size(), limit);

    // The same folder with the file it announces left within the limit unpacks.
    entries.last().content = QByteArray(256 << 10, '\0');
    ASSERT_TRUE(writeArchive(temp.filePath("fine.tar.xz"), entries));
    QDir().mkpath(temp.filePath("fine"));
    EXPECT_EQ(UpdateArchive::unpack(temp.filePath("fine.tar.xz"), temp.filePath("fine")), std::nullopt);
}

// Every entry costs a file however small it is: a small package of many empty files is refused once
// their number passes the limit, with no more than the limit written.
TEST(UpdateArchive, APackageOfManyEmptyFilesIsRefusedAtTheEntryLimit)
{
    QTemporaryDir temp;
    QList<ArchiveEntrySpec> entries = honestPackage();
    entries.append({"Kestrela/many/", AE_IFDIR, 0755});
    for (int i = 0; i < 20000; ++i)
        entries.append({"Kestrela/many/" + QByteArray::number(i), AE_IFREG, 0644});
    const QString package = temp.filePath("names.tar.xz");
    ASSERT_TRUE(writeArchive(package, entries));
    const qint64 limit = UpdateArchive::unpackedEntryLimit(QFileInfo(package).size());
    ASSERT_LT(limit, 20000);
    QDir().mkpath(temp.filePath("out"));
    EXPECT_EQ(UpdateArchive::unpack(package, temp.filePath("out")), UpdateInstallError::preparation);
    EXPECT_LE(QDir(temp.filePath("out/Kestrela/many")).entryList(QDir::Files).size(), limit);

    // As many names as any package may hold unpack.
    entries.resize(qsizetype(UpdateArchive::unpackedEntryAllowance));
    ASSERT_TRUE(writeArchive(temp.filePath("fine.tar.xz"), entries));
    QDir().mkpath(temp.filePath("fine"));
    EXPECT_EQ(UpdateArchive::unpack(temp.filePath("fine.tar.xz"), temp.filePath("fine")), std::nullopt);
}

TEST(UpdateArchive, BrokenOrEmptyPackagesFailPreparation)
{
    QTemporaryDir temp;
    QDir().mkpath(temp.filePath("out"));
    const QString garbage = temp.filePath("garbage.tar.xz");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'k'));
    file.close();
    EXPECT_EQ(UpdateArchive::unpack(garbage, temp.filePath("out")), UpdateInstallError::preparation);
    EXPECT_EQ(UpdateArchive::unpack(temp.filePath("missing.tar.xz"), temp.filePath("out")),
              UpdateInstallError::preparation);
    const QString empty = temp.filePath("empty.tar.xz");
    ASSERT_TRUE(writeArchive(empty, {}));
    EXPECT_EQ(UpdateArchive::unpack(empty, temp.filePath("out")), UpdateInstallError::preparation);

    // A package cut short by a broken download: the tail of the compressed stream is missing.
    const QString whole = temp.filePath("whole.tar.xz");
    QList<ArchiveEntrySpec> entries = honestPackage();
    entries.append({"Kestrela/share/data", AE_IFREG, 0644, QByteArray(200000, 'd')});
    ASSERT_TRUE(writeArchive(whole, entries));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(wholeFile.resize(wholeFile.size() / 2));
    wholeFile.close();
    QDir().mkpath(temp.filePath("cut"));
    EXPECT_EQ(UpdateArchive::unpack(whole, temp.filePath("cut")), UpdateInstallError::preparation);
}

TEST(UpdatePackage, SizeIsCheckedBeforeTheDigest)
{
    QTemporaryDir temp;
    const QByteArray content(3 << 20, 'p'); // more than one read
    QFile file(temp.filePath("update.tar.xz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QString digest = Sha256::hexOf(content);
    const qint64 size = content.size();
    QString otherDigest = digest;
    otherDigest[0] = otherDigest[0] == u'0' ? u'1' : u'0';

    const UpdateRelease::Installer exact{QUrl("https://h/k.tar.xz"), digest, size};
    EXPECT_EQ(UpdatePreparation::verifyPackage(file.fileName(), exact), std::nullopt);
    EXPECT_EQ(UpdatePreparation::verifyPackage(file.fileName(), {exact.url, digest, size + 1}),
              UpdateInstallError::download);
    EXPECT_EQ(UpdatePreparation::verifyPackage(file.fileName(), {exact.url, digest, size - 1}),
              UpdateInstallError::download);
    EXPECT_EQ(UpdatePreparation::verifyPackage(file.fileName(), {exact.url, otherDigest, size}),
              UpdateInstallError::signature);
}

TEST(ApplicationFolderCheck, AcceptsOnlyANewerBuildOfTheSameApplication)
{
    struct Case
    {
        const char *what;
        std::function<void(ApplicationFolderFixture &)> change;
        std::optional<QString> expectedVersion, expectedBuild;
        bool accepted;
    };
    const Case cases[] = {
        {"newer version", [](auto &) {}, "1.1", "2", true},
        {"same version, higher build", [](auto &a) { a.version = "1.0"; }, std::nullopt, std::nullopt, true},
        {"same version and build", [](auto &a) { a.version = "1.0", a.build = "1"; }, std::nullopt,
         std::nullopt, false},
        {"higher build, lower version", [](auto &a) { a.version = "0.9", a.build = "9"; }, std::nullopt,
         std::nullopt, false},
        {"expected version written differently", [](auto &) {}, "1.1.0", "2", false},
        {"expected build differs", [](auto &) {}, "1.1", "3", false},
        {"other identifier", [](auto &a) { a.identifier = "local.other"; }, std::nullopt, std::nullopt,
         false},
        {"other executable name", [](auto &a) { a.executable = "kestrela2"; }, std::nullopt, std::nullopt,
         false},
        {"an Arm executable", [](auto &a) { a.program = ApplicationFolderFixture::elfHeader(183); },
         std::nullopt, std::nullopt, false},
        {"not an executable", [](auto &a) { a.program = "#!/bin/sh\n"; }, std::nullopt, std::nullopt, false},
        {"unparsable build", [](auto &a) { a.build = "2b"; }, std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir temp;
        ApplicationFolderFixture installed;
        ASSERT_TRUE(installed.writeAt(temp.filePath("Kestrela")));
        ApplicationFolderFixture candidate;
        candidate.version = "1.1";
        candidate.build = "2";
        c.change(candidate);
        ASSERT_TRUE(candidate.writeAt(temp.filePath("replacement.app")));
        const std::optional<UpdateInstallError> result = ApplicationFolderCheck::verifyApplication(
            temp.filePath("replacement.app"), temp.filePath("Kestrela"), c.expectedVersion, c.expectedBuild);
        EXPECT_EQ(result, c.accepted ? std::nullopt : std::optional(UpdateInstallError::signature)) << c.what;
    }
}

TEST(ApplicationFolderCheck, StagedTreeMustPassThePackageRulesOnDisk)
{
    QTemporaryDir temp;
    ApplicationFolderFixture installed;
    ASSERT_TRUE(installed.writeAt(temp.filePath("Kestrela")));
    ApplicationFolderFixture candidate;
    candidate.version = "2.0";
    ASSERT_TRUE(candidate.writeAt(temp.filePath("replacement.app")));
    ASSERT_TRUE(QFile::link("/etc/passwd", temp.filePath("replacement.app/bin/passwd")));
    EXPECT_EQ(ApplicationFolderCheck::verifyApplication(
                  temp.filePath("replacement.app"), temp.filePath("Kestrela"), std::nullopt, std::nullopt),
              UpdateInstallError::signature);
    QFile::remove(temp.filePath("replacement.app/bin/passwd"));
    QFile helper(temp.filePath("replacement.app/bin/helper"));
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.close();
    ASSERT_EQ(::chmod(QFile::encodeName(helper.fileName()).constData(), 04755), 0);
    EXPECT_EQ(ApplicationFolderCheck::verifyApplication(
                  temp.filePath("replacement.app"), temp.filePath("Kestrela"), std::nullopt, std::nullopt),
              UpdateInstallError::signature);
}

TEST(ApplicationFolderCheck, InstallationLocationIsTheResolvedRealFolder)
{
    QTemporaryDir temp;
    ApplicationFolderFixture app;
    ASSERT_TRUE(app.writeAt(temp.filePath("apps/Kestrela")));
    // A linked parent folder is fine; the folder itself being a link is not.
    ASSERT_TRUE(QFile::link(temp.filePath("apps"), temp.filePath("linked-apps")));
    ASSERT_TRUE(QFile::link(temp.filePath("apps/Kestrela"), temp.filePath("Kestrela-link")));
    QDir().mkpath(temp.filePath("no-manifest"));

    const ApplicationFolderCheck::Location viaParent =
        ApplicationFolderCheck::installationLocation(temp.filePath("linked-apps/Kestrela"));
    EXPECT_EQ(viaParent.error, std::nullopt);
    EXPECT_EQ(viaParent.folder, QFileInfo(temp.filePath("apps/Kestrela")).canonicalFilePath());
    EXPECT_EQ(ApplicationFolderCheck::installationLocation(temp.filePath("Kestrela-link")).error,
              UpdateInstallError::location);
    EXPECT_EQ(ApplicationFolderCheck::installationLocation(temp.filePath("no-manifest")).error,
              UpdateInstallError::location);
    EXPECT_EQ(ApplicationFolderCheck::replaceableInPlace(temp.path()), std::nullopt);
}

// The application folder the build makes, packed by the release tool's packer and installed as an
// update is: unpacked by the package rules, checked on disk, and the installed copy's stand-in started
// as the application starts it, answering a real command. The release tool packs at xz level 6, minutes
// of CPU on the test build's folder (its sanitised executable alone is 265 MB); the level changes how
// hard xz works, not what is packed or checked, and the tool's own steps are run on small folders by
// the ReleaseTool tests.
TEST(UpdateArchive, TheBuildsOwnApplicationFolderPacksInstallsAndStartsItsStandIn)
{
    ensureQtApplication();
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    const QString built = QStringLiteral(KESTRELA_APP_DIR);
    ASSERT_TRUE(QFileInfo::exists(built + "/share/kestrela/python_launcher.py"))
        << "the backend is not built";
    const QString package = root + "/Kestrela.tar.xz";
    const UpdateArchive::Packed packed = UpdateArchive::pack(built, package, 0);
    ASSERT_EQ(packed.refused, "");
    ASSERT_TRUE(packed);
    EXPECT_LE(packed.contents.bytes, UpdateArchive::unpackedByteLimit(QFileInfo(package).size()));
    EXPECT_LE(packed.contents.entries, UpdateArchive::unpackedEntryLimit(QFileInfo(package).size()));

    // An older build of the same application, which the package replaces.
    const BundleManifest manifest = BundleManifest::load(built);
    ApplicationFolderFixture installed;
    ASSERT_TRUE(manifest.identifier());
    installed.identifier = *manifest.identifier();
    installed.version = "0";
    installed.build = "0";
    ASSERT_TRUE(installed.writeAt(root + "/installed/Kestrela"));
    const QString staging = root + "/installed/.kestrela-update-test";
    ASSERT_TRUE(QDir().mkpath(staging));
    const UpdateRelease release{*manifest.text(ApplicationFolderCheck::versionKey),
                                *manifest.text(ApplicationFolderCheck::buildKey),
                                QUrl("https://kestrela.example/download"),
                                {}};
    ASSERT_EQ(UpdatePreparation::stageApplication(package, staging, root + "/installed/Kestrela", release),
              std::nullopt);
    const QString staged = QDir(staging).filePath(UpdateInstallHelper::stagedName);

    // The installed copy's stand-in, started from its own folder: it imports a photo and makes its
    // thumbnail, so the interpreter it runs has the libraries the stand-in needs.
    const QString photos = root + "/Фото";
    ASSERT_TRUE(QDir().mkpath(photos));
    ASSERT_TRUE(TestImages::writeFile(photos + "/снимок.jpg",
                                      TestImages::jpeg(TestImages::quadrantPicture(320, 160))));
    ASSERT_TRUE(QDir().mkpath(root + "/catalog"));
    StoreSetup setup;
    setup.resourcesFolder = staged + "/share/kestrela";
    setup.selectionFolder = root + "/selections";
    setup.environment.insert(QStringLiteral("KESTRELA_NODE"), QStringLiteral("/nonexistent/node"));
    setup.configureCatalogue = [catalog = root + "/catalog"](QProcessEnvironment &environment) {
        environment.insert(QStringLiteral("KESTRELA_CATALOG"), catalog);
    };
    setup.syncPreferences = std::make_shared<SyncPreferences>(
        std::move(*SettingsSuite::open(QStringLiteral("release-test"), root + "/settings")));
    setup.syncPreferences->setOnLaunch(false);
    setup.syncPreferences->setPeriodic(false);
    Store store(std::move(setup));
    ASSERT_TRUE(waitStoreIdle(store, 60000));
    store.runIDs(QStringLiteral("scan-folders"), {photos});
    ASSERT_TRUE(waitStoreIdle(store, 60000));
    EXPECT_EQ(store.error(), std::nullopt) << store.error()->toStdString();
    ASSERT_EQ(store.data().photos.size(), 1);
    EXPECT_EQ(store.data().photos.front().rel, "снимок.jpg");
    EXPECT_TRUE(QFileInfo(store.data().photos.front().thumb).isFile());
}
