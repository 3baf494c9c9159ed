/*
 * Checks how the wish for reduced motion is read from two sources: a gsettings program that is
 * run, and a list of GTK settings files. Small shell scripts take the place of the program, so
 * that an answer, an error, a hang and a missing program can each be produced at will. The sources
 * are joined by "or": one that asks for less motion is enough, and silence or failure of one
 * leaves the decision to the other.
 */
#include "platform/DesktopReduceMotion.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DesktopReduceMotionTest : public ::testing::Test
{
protected:
    // A stand-in for gsettings that runs the given shell lines.
    QString program(const QString &name, const QByteArray &body)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        // Linux refuses to execute a file that is still open for writing, so it is closed before
        // anyone can run it.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QString gtkSettings(const QString &name, const QByteArray &text)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The file is closed, and its text written out, when `file` goes out of scope on return.
        return path;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(DesktopReduceMotionTest, EitherGsettingsOrGtkSettingsAskingIsEnoughAndOtherwiseMotionIsFine)
{
    const QString reduceIni = gtkSettings("reduce.ini", "[Settings]\ngtk-enable-animations=0\n");
    const QString motionIni = gtkSettings("motion.ini", "[Settings]\ngtk-enable-animations=true\n");
    const QString silentIni = gtkSettings("silent.ini", "[Settings]\ngtk-theme-name=Adwaita\n");
    const QString animationsOff = program("off", "echo false");
    const QString animationsOn = program("on", "echo true");
    // What gsettings does when the schema is not installed.
    const QString noSchema = program("noschema", "echo 'No such schema' >&2; exit 1");
    // `exec` replaces the shell with `sleep`, so ending the started process ends the sleep itself
    // and leaves no child behind.
    const QString hung = program("hung", "exec sleep 30");
    const QString missing = folder.filePath("absent");
    // A program that answers is given all the time a busy machine may need to start it; only the
    // hung one meets the time-out, and its answer does not depend on when that comes.
    const int answers = 60000;
    // The files are tried in order, and the first one holding the animation key decides:
    // `motion.ini` before `reduce.ini` gives no reduction, although the second asks for it. A file
    // without the key, such as `silent.ini`, is passed over, and so is one that does not exist. In
    // the hung case the answer comes from `reduce.ini` once the 200 ms are over.
    const struct
    {
        const char *name;
        QString gsettings;
        QStringList ini;
        int timeoutMs;
        bool reduce;
    } cases[] = {
        {"animations off", animationsOff, {motionIni}, answers, true},
        {"animations on, GTK asks", animationsOn, {reduceIni}, answers, true},
        {"animations on, GTK allows", animationsOn, {motionIni, reduceIni}, answers, false},
        {"no schema, GTK asks", noSchema, {silentIni, reduceIni}, answers, true},
        {"no gsettings, GTK allows", missing, {motionIni, reduceIni}, answers, false},
        {"hung gsettings", hung, {reduceIni}, 200, true},
        {"nothing says", missing, {folder.filePath("none.ini"), silentIni}, answers, false},
    };
    for (const auto &c : cases) {
        const DesktopReduceMotion::Sources sources{
            .gsettings = c.gsettings, .gtkSettingsFiles = c.ini, .timeoutMs = c.timeoutMs};
        EXPECT_EQ(DesktopReduceMotion::read(sources), c.reduce) << c.name;
    }
}

TEST_F(DesktopReduceMotionTest, OnlyTheTwoBooleanWordsOfGsettingsCount)
{
    // The sense is inverted: the setting says whether animations are enabled, so "false" means
    // reduce. The trailing newline of the output is tolerated.
    EXPECT_EQ(DesktopReduceMotion::reduceFromGsettings("false\n"), true);
    EXPECT_EQ(DesktopReduceMotion::reduceFromGsettings("true\n"), false);
    // No answer is kept apart from "false", so that empty or unexpected output does not pass for a
    // statement about motion.
    EXPECT_EQ(DesktopReduceMotion::reduceFromGsettings(""), std::nullopt);
    EXPECT_EQ(DesktopReduceMotion::reduceFromGsettings("@mb nothing"), std::nullopt);
}
