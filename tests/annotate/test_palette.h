// A palette whose fields are set by the tests as the user types them; numbers are parsed when an
// operation reads them, as the palette does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cad/palette.h"
#include "geom/rounding.h"

namespace korvo::testing {

// Fields hold text, and each getter parses its text on every read. A bad value therefore throws
// only when an operation reads that field, not when a test sets it.
class TestPalette : public cad::Palette {
  public:
    // Field texts with small sizes, so that labels of neighbouring sides keep apart.
    std::string scale = "1";               // Edit8
    std::string multiplier = "1";          // Edit17
    std::string sideTextHeight = "0.1";    // Edit3
    std::string numberTextHeight = "0.1";  // Edit5
    std::string numberRadius = "0.2";      // Edit6
    std::string textLayer = "H_TEXT";      // Edit12
    std::string sideLayer = "H_HEN";       // Edit15
    std::string heightLayer = "H_TAKASA";  // Edit19
    std::string rotationAngle = "180.0";   // Edit13
    std::string arrowSize = "400";         // Edit14
    std::string sideA = "8.0";             // Edit1
    std::string sideB = "10.0";            // Edit2
    bool leaderArrow = true;               // CheckBox3
    bool autoSide = true;                  // CheckBox1
    int areaMethod = 0;                    // RadioGroup1: 0 ﾍﾛﾝ, 1 三斜
    // Digits and rounding mode for side lengths: keta1 2 gives "10.00", and marume1 1 rounds half
    // up while 0 truncates.
    int keta1 = 2;
    int marume1 = 1;
    // The number the next mark receives; each annotated triangle advances it by one after its mark
    // is written.
    int counter = 1;
    // Keep whatever the operations set through SetLastBaseTriangle and SetButton9Enabled, so tests
    // can read it back.
    geom::TAcadTriangle lastBaseTriangle;
    bool button9Enabled = false;

    // Every ShowMessage call is kept in order rather than shown.
    std::vector<std::pair<std::string, std::string>> messages;  // caption, text
    int sleptMilliseconds = 0;
    // Sleep and ProcessEvents only count, so operations that wait or pump events run without
    // delay.
    int eventsProcessed = 0;

    double ScaleFactor() const override { return Number(scale); }
    double SideMultiplier() const override { return Number(multiplier); }
    double SideTextHeight() const override { return Number(sideTextHeight); }
    double NumberTextHeight() const override { return Number(numberTextHeight); }
    double NumberRadius() const override { return Number(numberRadius); }
    // Table sizes and the five column widths are fixed values, not fields a test can set.
    double TableTextHeight() const override { return 400; }
    double TableRowHeight() const override { return 800; }
    std::string TableWidths() const override { return "1500,3000,3000,3000,4500"; }
    std::string TextLayer() const override { return textLayer; }
    std::string SideLayer() const override { return sideLayer; }
    std::string HeightLayer() const override { return heightLayer; }
    double RotationAngleDegrees() const override { return Number(rotationAngle); }
    double ArrowSize() const override { return Number(arrowSize); }
    bool LeaderArrow() const override { return leaderArrow; }
    double SideA() const override { return Number(sideA); }
    double SideB() const override { return Number(sideB); }
    bool AutoSide() const override { return autoSide; }
    int AreaMethod() const override { return areaMethod; }
    // Fixed answers: all data requested, four, two and two digits for the three settings, and
    // rounding mode 1 for the second and third.
    bool AllData() const override { return true; }
    int Keta1() const override { return keta1; }
    int Keta2() const override { return 4; }
    int Keta3() const override { return 2; }
    int Marume1() const override { return marume1; }
    int Marume2() const override { return 1; }
    int Marume3() const override { return 1; }
    int Counter() const override { return counter; }
    void SetCounter(int position) override { counter = position; }
    geom::TAcadTriangle LastBaseTriangle() const override { return lastBaseTriangle; }
    void SetLastBaseTriangle(const geom::TAcadTriangle& triangle) override {
        lastBaseTriangle = triangle;
    }
    void SetButton9Enabled(bool enabled) override { button9Enabled = enabled; }
    void ShowMessage(const std::string& caption, const std::string& text) override {
        messages.emplace_back(caption, text);
    }
    void ProcessEvents() override { ++eventsProcessed; }
    void Sleep(int milliseconds) override { sleptMilliseconds += milliseconds; }

  private:
    // Parses with geom::ParseGeomNumber and turns its ConversionError into cad::BadNumber quoting
    // the text, e.g. "'big' is not a valid floating point value", so callers meet one exception
    // type for any bad field.
    static double Number(const std::string& text) {
        try {
            return geom::ParseGeomNumber(text);
        } catch (const geom::ConversionError&) {
            throw cad::BadNumber("'" + text + "' is not a valid floating point value");
        }
    }
};

}  // namespace korvo::testing
