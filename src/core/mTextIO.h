// The session data file: a text file of TAB-terminated fields in named
// sections ended by "End", read into a SessionRec and written back whole.
// Also the line reader and writer the other session-file formats share (the
// rowers' database uses the crew section as it stands).
#pragma once

#include "core/SessionTypes.h"
#include "core/mGlobData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace mTextIO {

// Lines of a decoded text file, read one after another. A line ends at CR LF,
// CR or LF; a final line end closes the last line without opening another.
class LineReader {
public:
    LineReader() = default;
    explicit LineReader(QString text);
    // UTF-8, or Windows-1252 when the bytes are not valid UTF-8.
    static LineReader FromBytes(const QByteArray& bytes);

    // True when no line is left.
    bool AtEnd() const { return mPos >= mText.size(); }
    // The next line; an empty view once nothing is left.
    QStringView Next();

private:
    QString mText;
    qsizetype mPos = 0;
};

// Builds a file's bytes (UTF-8): fields each followed by a TAB, lines ended by CR LF.
class LineWriter {
public:
    // A text field; TAB, CR and LF inside it become blanks so the row keeps its shape.
    void Text(const QString& s);
    // A field already formatted (a number).
    void Field(const QString& s);
    // A number in mGlobFunc::FormatAuto's format, the same text without the detour
    // through a QString: curve rows hold most of a session file's numbers.
    void Auto(double v);
    // Ends the current line.
    void EndLine();
    // A whole line: the text and CR LF.
    void Line(const QString& s);

    const QByteArray& Bytes() const { return mOut; }
    QString Result() const { return QString::fromUtf8(mOut); }
    void Reserve(qsizetype n) { mOut.reserve(n); }

private:
    QByteArray mOut;
};

// Reads and decodes the whole file. False, after "Can't open file: " and the path, when it cannot be read.
bool OpenTextFile(const QString& path, LineReader& lines);
// Writes the text as UTF-8 through a temporary file renamed over the old one, so a
// failed write leaves the old file whole. False, after "Can't open file: " and the path, on failure.
bool SaveTextFile(const QString& path, const LineWriter& out);
// The same, showing nothing: a failure's text is put in `failure`.
bool SaveTextFile(const QString& path, const LineWriter& out, QString& failure);

// True when the line closes a section: its first field (the text before the first TAB) is "End".
bool IsEndLine(QStringView line);
// The line's first field.
QStringView FirstField(QStringView line);
// A row's TAB-separated fields; the text after the last TAB is the last field.
std::vector<QStringView> SplitFields(QStringView line);

// Field conversions. Numbers are read leniently (NumText::Val); whole numbers round
// halves to even. False when the value does not fit the field, which is then left as it was.
bool TakeInt16(QStringView f, int16_t& v);
bool TakeInt32(QStringView f, int32_t& v);
bool TakeSingle(QStringView f, float& v);
void TakeDouble(QStringView f, double& v);
// False (date left as it was) when the field is not a day/month/year date.
bool TakeDate(QStringView f, QDate& v);
double FieldVal(QStringView f);

// Module state kept between calls.
inline QString gFileTitle;       // title of the file being read; the Source of every row read
inline float gSessInboard = 0;   // old layout: the oar values of the current session's "Sess" line
inline float gSessOarLength = 0;
inline float gSessBladeLength = 0;
inline int16_t gCrewN = 0;       // rows of the crew section read last

// Called after the channel table of the current session was read, so that the
// channels' reference tables are loaded and re-zeroed. The acquisition layer
// sets it at start-up; until then nothing is loaded.
using ChannelTableHook = void (*)();
inline ChannelTableHook gOnChannelTableRead = nullptr;

// Reads the file into rec; mode "Non" leaves out the processed samples. False when
// the file could not be opened (rec unchanged). Reading into a record other than
// gSess leaves the current session, gKeyMode and the reference tables alone.
// sections, when given, receives the name of every section the file holds
// (an empty table is there; a table never written is not).
bool ReadSessionFile(const QString& path, SessionRec& rec, const QString& mode, QStringList* sections = nullptr);
// True when the file holds at least one of the sections ReadSessionFile knows;
// false for any other file and for one that cannot be read. Shows nothing.
bool IsSessionFile(const QString& path);
// IsSessionFile, telling the user when it is false: "Can't open file: " and
// the path, or that the file is no session data file and was left as it is.
bool CheckSessionFile(const QString& path);
// Writes rec as the file path, replacing it; mode "Non" leaves out "Desc", "Data" and "STD".
bool WriteSessionFile(const QString& path, const SessionRec& rec, const QString& mode);
// The same, showing nothing: a failure's text is put in `failure`, for a caller
// that says it its own way (without waiting, from an event).
bool WriteSessionFile(const QString& path, const SessionRec& rec, const QString& mode, QString& failure);

// Section readers start at the line after the section name; section writers write the name line too.
void ReadMainSection(LineReader& in, SessionRec& rec);
void WriteMainSection(LineWriter& out, const SessionRec& rec);
void ReadSessSection(LineReader& in, SessionRec& rec);
void WriteSessSection(LineWriter& out, const SessionRec& rec);
void ReadCrewSection(LineReader& in, std::vector<CrewRec>& crew);
void WriteCrewSection(LineWriter& out, const std::vector<CrewRec>& crew);
void ReadCalibrSection(LineReader& in, SessionRec& rec);
void WriteCalibrSection(LineWriter& out, const SessionRec& rec);
void ReadBoatSection(LineReader& in, SessionRec& rec);
void WriteBoatSection(LineWriter& out, const SessionRec& rec);
// view: 1, 3 or 4.
void ReadViewSection(LineReader& in, SessionRec& rec, int16_t view);
void WriteViewSection(LineWriter& out, const SessionRec& rec, int16_t view);
void ReadDescSection(LineReader& in, SessionRec& rec, const QString& mode);
void WriteDescSection(LineWriter& out, const SessionRec& rec);
// Curve rows take their length from the descriptors of `owner`, the record being read or written.
void ReadDataSection(LineReader& in, std::vector<ColumnRec>& cols, const QString& mode,
                     const SessionRec& owner = gSess);
void WriteDataSection(LineWriter& out, const std::vector<ColumnRec>& cols, const QString& name,
                      const SessionRec& owner = gSess);

// DataCount of the first descriptor with that sample ID, -1 when there is none.
int16_t FindDescPoints(const QString& sampleID);
int16_t FindDescPoints(const SessionRec& rec, const QString& sampleID);

} // namespace mTextIO
