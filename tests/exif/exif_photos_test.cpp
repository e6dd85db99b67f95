// The shared test photographs against the reference values recorded beside them:
// files.tsv (what the reader must report) and the exiftool output in
// reference-exiftool.json.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "common/testdata.h"
#include "exif/exif.h"
#include "exif/exif_tables.h"

namespace galerie {
namespace {

using TRow = std::map<std::string, std::string>;

std::vector<TRow> ReadFilesTsv() {
    std::ifstream in(test::TestDataDir() + "/files.tsv");
    std::vector<TRow> rows;
    std::string line;
    std::vector<std::string> header;
    auto split = [](const std::string& text) {
        std::vector<std::string> cells;
        std::stringstream stream(text);
        std::string cell;
        while (std::getline(stream, cell, '\t')) cells.push_back(cell);
        return cells;
    };
    if (!std::getline(in, line)) return rows;
    header = split(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = split(line);
        TRow row;
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// "-" marks an absent value in files.tsv.
std::string TsvText(const TRow& row, const std::string& column) {
    const std::string value = row.at(column);
    return value == "-" ? "" : value;
}

TEST(ExifPhotos, ValuesListedInFilesTsv) {
    const std::vector<TRow> rows = ReadFilesTsv();
    if (rows.empty()) GTEST_SKIP() << "test photographs not found";
    for (const TRow& row : rows) {
        const std::string& file = row.at("file");
        SCOPED_TRACE(file);
        TExif exif;
        ASSERT_NO_THROW(exif.ReadFromFile(test::TestPhoto(file)));
        EXPECT_EQ(exif.HasExif, row.at("expected_by_project_reader") == "EXIF");
        EXPECT_EQ(exif.BigEndian, row.at("byte_order") == "MM");
        EXPECT_EQ(exif.DateTime, TsvText(row, "datetime"));
        EXPECT_EQ(exif.DateTimeOriginal, TsvText(row, "datetime_original"));
        EXPECT_EQ(exif.Make, TsvText(row, "make"));
        EXPECT_EQ(exif.Model, TsvText(row, "model"));
        const std::string orientation = TsvText(row, "orientation");
        if (orientation.empty()) {
            EXPECT_EQ(exif.Orientation, 0);
            EXPECT_EQ(exif.OrientationText, "");
        } else {
            EXPECT_EQ(exif.Orientation, std::stoi(orientation));
            EXPECT_EQ(exif.OrientationText, OrientationDescription(exif.Orientation));
        }
        EXPECT_EQ(exif.SourceFile, nullptr);
    }
}

// The right-trimmed form that the reader gives for a stored text.
std::string Trimmed(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    return text;
}

TEST(ExifPhotos, ValuesAgreeWithExiftool) {
    QFile json(QString::fromStdString(test::TestDataDir() + "/reference-exiftool.json"));
    if (!json.open(QIODevice::ReadOnly)) GTEST_SKIP() << "reference-exiftool.json not found";
    const QJsonArray files = QJsonDocument::fromJson(json.readAll()).object().value("files").toArray();
    ASSERT_FALSE(files.isEmpty());
    for (const QJsonValue& entry : files) {
        const QJsonObject tags = entry.toObject().value("numeric").toObject();
        const std::string file = entry.toObject().value("SourceFile").toString().toStdString();
        SCOPED_TRACE(file);
        TExif exif;
        exif.ReadFromFile(test::TestPhoto(file));

        // Texts that exiftool gives as texts; it reports them untrimmed.
        const std::pair<const char*, std::string TExif::*> texts[] = {
            {"IFD0:Make", &TExif::Make},
            {"IFD0:Model", &TExif::Model},
            {"IFD0:ImageDescription", &TExif::ImageDescription},
            {"IFD0:Software", &TExif::Software},
            {"IFD0:ModifyDate", &TExif::DateTime},
            {"ExifIFD:DateTimeOriginal", &TExif::DateTimeOriginal},
            {"ExifIFD:CreateDate", &TExif::DateTimeDigitized},
        };
        for (const auto& [key, field] : texts) {
            const QJsonValue value = tags.value(key);
            if (value.isString()) {
                EXPECT_EQ(exif.*field, Trimmed(value.toString().toStdString())) << key;
            } else if (value.isUndefined()) {
                EXPECT_EQ(exif.*field, "") << key;
            }
        }

        // Codes: absent tags leave 0.
        const std::pair<const char*, std::uint32_t> codes[] = {
            {"IFD0:Orientation", exif.Orientation},
            {"ExifIFD:ISO", exif.ISOSpeedRatings},
            {"ExifIFD:Flash", exif.Flash},
            {"ExifIFD:MeteringMode", exif.MeteringMode},
            {"ExifIFD:ExposureProgram", exif.ExposureProgram},
            {"ExifIFD:LightSource", exif.LightSource},
        };
        for (const auto& [key, value] : codes)
            EXPECT_EQ(value, static_cast<std::uint32_t>(tags.value(key).toInt(0))) << key;

        // FNumber with two decimals, ExposureTime as a fraction.
        if (const QJsonValue f = tags.value("ExifIFD:FNumber"); f.isDouble())
            EXPECT_NEAR(std::stod(exif.FNumber), f.toDouble(), 0.005 + 1e-9);
        else
            EXPECT_EQ(exif.FNumber, "");
        if (const QJsonValue t = tags.value("ExifIFD:ExposureTime"); t.isDouble()) {
            unsigned long numerator = 0, denominator = 0;
            ASSERT_EQ(std::sscanf(exif.ExposureTime.c_str(), "%lu/%lu seconds", &numerator, &denominator), 2)
                << exif.ExposureTime;
            EXPECT_NEAR(double(numerator) / double(denominator), t.toDouble(), 1e-9);
        } else {
            EXPECT_EQ(exif.ExposureTime, "");
        }
    }
}

}  // namespace
}  // namespace galerie
