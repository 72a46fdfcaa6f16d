// The raw calibration data file ".xcl": the points of one calibration, so it
// can be refitted later without the unit. A title line, a header line of
// sixteen TAB-terminated fields (date, channel, parameter ID, mode, sampling
// frequency, the line and its correlation, lever, sensor ID), then one line
// per point: its position, physical value and logical value.
#pragma once

#include "acquisition/mCalibFit.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace mCalibFile {

inline constexpr const char* kTitle = "Raw Calibration Data";

// What the header line holds.
struct XclHeader {
    QDate Date;
    int16_t Chan = 0;
    QString ParamID;
    bool Auto = false;
    double DTcur = 0;   // sample period; the file holds its frequency
    double Q0 = 0, Q1 = 0, R2 = 0;
    double Lever = 0;
    QString SensorID;
};

// The file's bytes: the header and points 0 to count - 1 of the list.
QByteArray XclBytes(const XclHeader& h, const std::vector<CalPointRec>& points, int32_t count);
// Writes the file in one step (a temporary file renamed over the old one);
// false after "Can't open file: " and the path.
bool WriteXcl(const QString& path, const XclHeader& h, const std::vector<CalPointRec>& points, int32_t count);

// What a reader takes back: the channel, the line, the sensor ID and the points.
// A header field the line lacks leaves its value as it was.
struct XclContents {
    int16_t Chan = 0;
    double Q0 = 0, Q1 = 0, R2 = 0;
    QString SensorID;
    std::vector<CalPointRec> Points;
};

enum class ReadResult { Ok, CantOpen, NotCalibration };

// Reads the file into c. A file that cannot be read gives "Can't open file: "
// and the path; a first line other than the title gives the path and
// " is not a Calibration Data File."; either leaves c as it was.
ReadResult ReadXcl(const QString& path, XclContents& c);
// The same over decoded lines, without messages.
ReadResult ParseXcl(const QString& text, XclContents& c);

// One point line: the second TAB-ended piece is the physical value, the third
// the logical value, and text after the line's last TAB the logical value.
CalPointRec ParsePointLine(QStringView line);

// The session's automatic name: folder, session name, "_", the channel as "00",
// "_", the sensor ID; ".xcl", or "_01.xcl", "_02.xcl" ... for the first free name.
// Empty (and so is the free name of an empty stem) when the sensor ID is no plain
// file name (mGlobFunc::IsPlainName): the name never leads out of the session folder.
QString AutoStem(const QString& sessionFolder, const QString& sessionName, int16_t chan, const QString& sensorID);
QString FreeFileName(const QString& stem);

} // namespace mCalibFile
