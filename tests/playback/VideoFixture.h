// Films for the video windows' tests, made once per test program with
// libavcodec (TestVideo): every frame shows its own index, so a test reads
// back which frame a window shows. A still picture and a file that is no film
// sit beside them. Screenshots go to KESTANE_SCREENSHOTS when it is set.
#pragma once

#include "platform/Dialogs.h"
#include "support/TestVideo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace Films {

enum Kind {
    kTenSeconds,  // 250 frames at 25 a second, 96 x 64, MPEG-4 in AVI: 10.00 s
    kThirty,      // 45 frames at 30 a second, 120 x 68, MPEG-4 in MP4: 1.50 s
    kShort,       // 20 frames at 25 a second, 64 x 48, MPEG-4 in MP4: 0.80 s
    kBusy,        // 75 frames at 25 a second, 320 x 240, H.264 (else MPEG-4) with a moving texture
    kLarge,       // 5 frames at 25 a second, 1280 x 720, MPEG-4 in MP4
    kOdd,         // 45 frames at 25 a second, 853 x 479, MPEG-4 in MP4: 1.80 s
    kPhone,       // 110 frames as a phone films them (TestVideo::PhoneTimes: 25, 50, then 10 a second),
                  // H.264 (else MPEG-4) in MP4
    kFullHd,      // 3 frames at 25 a second, 1920 x 1080, MPEG-4 in MP4
    kStill,       // a 80 x 60 PNG picture
    kNoFilm,      // text named like a film
    kFast,        // 25 frames at 240 a second, 64 x 48, MPEG-4 in MP4: 0.104 s, shown as 0.10
};

inline std::unique_ptr<QTemporaryDir>& Folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

inline QString Path(Kind kind)
{
    static const char* const names[] = {"ten_seconds.avi", "thirty.mp4", "short.mp4", "busy.mp4", "large.mp4",
                                        "odd.mp4", "phone.mp4", "full_hd.mp4", "still.png", "no_film.avi", "fast.mp4"};
    auto& dir = Folder();
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QString::fromLatin1(names[kind]));
    if (QFile::exists(path))
        return path;
    TestVideo::FilmShape s;
    switch (kind) {
    case kTenSeconds:
        s.frames = 250;
        break;
    case kThirty:
        s.width = 120, s.height = 68, s.frames = 45, s.rateNum = 30;
        break;
    case kShort:
        s.width = 64, s.height = 48, s.frames = 20;
        break;
    case kBusy:
        s.codec = TestVideo::HasEncoder(TestVideo::Codec::H264) ? TestVideo::Codec::H264 : TestVideo::Codec::Mpeg4;
        s.width = 320, s.height = 240, s.frames = 75, s.busy = true;
        break;
    case kLarge:
        s.width = 1280, s.height = 720, s.frames = 5;
        break;
    case kOdd:
        s.width = 853, s.height = 479, s.frames = 45;
        break;
    case kPhone:
        s.codec = TestVideo::HasEncoder(TestVideo::Codec::H264) ? TestVideo::Codec::H264 : TestVideo::Codec::Mpeg4;
        s.times = TestVideo::PhoneTimes();
        s.gop = 30;
        break;
    case kFullHd:
        s.width = 1920, s.height = 1080, s.frames = 3;
        break;
    case kFast:
        s.width = 64, s.height = 48, s.frames = 25, s.rateNum = 240;
        break;
    case kStill: {
        QImage still(80, 60, QImage::Format_RGB32);
        still.fill(QColor(30, 120, 200));
        EXPECT_TRUE(still.save(path));
        return path;
    }
    case kNoFilm: {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("This is no film.\r\n");
        return path;
    }
    }
    QString error;
    EXPECT_TRUE(TestVideo::Write(path, s, &error)) << error.toStdString();
    return path;
}

// The index a picture shows, -1 for none.
inline int Shown(const QImage& picture) { return picture.isNull() ? -1 : TestVideo::FrameIndex(picture); }

// Writes a window's picture when KESTANE_SCREENSHOTS names a folder; false (a skip) otherwise.
inline bool Screenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        return false;
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    return true;
}

// A film chooser lists the films the reader opens, whatever their kind (a
// user's .mp4, .mov or .mkv as well as .avi), then every file.
inline void ExpectFilmChooser(const Dialogs::Shown& asked)
{
    const QStringList entries = asked.filter.split(QStringLiteral(";;"));
    ASSERT_EQ(entries.size(), 2) << asked.filter.toStdString();
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("Video Files ("))) << entries[0].toStdString();
    for (const char* name : {"race.avi", "race.wmv", "race.mp4", "race.MOV", "race.mkv", "race.m4v", "race.webm",
                             "race.mpg", "race.ts"})
        EXPECT_TRUE(Dialogs::FilterMatches(entries[0], QString::fromLatin1(name))) << name;
    for (const char* name : {"notes.txt", "still.png", "Single_Scull_000.zqr"})
        EXPECT_FALSE(Dialogs::FilterMatches(entries[0], QString::fromLatin1(name))) << name;
    EXPECT_EQ(entries[1], QStringLiteral("All Files (*.*)"));
    EXPECT_TRUE(Dialogs::FilterMatches(entries[1], QStringLiteral("race")));
}

} // namespace Films
