// The palette of the operations' tests: fields set as the user types them (numbers parsed when an
// operation reads them, as the palette does), and a record of what the operations changed on it.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cad/palette.h"
#include "geom/rounding.h"

namespace korvo::testing {

class TestPalette : public cad::Palette {
  public:
    // Field texts by control. Small sizes, so that labels of neighbouring sides keep apart; the
    // table's sizes are the palette's defaults.
    std::map<std::string, std::string> fields = {
        {"Edit8", "1"},                          // 尺度
        {"Edit17", "1"},                         // base-line multiplier
        {"Edit3", "0.1"},                        // 文字高
        {"Edit5", "0.1"},                        // 番号字高
        {"Edit6", "0.2"},                        // 番号半径
        {"Edit9", "400"},                        // table text height
        {"Edit10", "800"},                       // table row height
        {"Edit11", "1500,3000,3000,3000,4500"},  // table widths, ﾍﾛﾝ
        {"Edit20", "1500,3000,3000,4500"},       // table widths, 三斜
        {"Edit12", "H_TEXT"},                    // text layer
        {"Edit15", "H_HEN"},                     // side layer
        {"Edit19", "H_TAKASA"},                  // height layer
        {"Edit13", "180.0"},                     // rotation angle
        {"Edit14", "400"},                       // arrow size
        {"Edit1", "8.0"},                        // side a
        {"Edit2", "10.0"},                       // side b
    };
    bool leaderArrow = true;  // CheckBox3
    bool autoSide = true;     // CheckBox1
    int areaMethod = 0;       // RadioGroup1: 0 ﾍﾛﾝ, 1 三斜
    bool allData = true;
    int keta1 = 2, keta2 = 4, keta3 = 2;
    int marume1 = 1, marume2 = 1, marume3 = 1;
    int counter = 1;
    geom::TAcadTriangle lastBaseTriangle;
    bool button9Enabled = false;

    std::vector<int> counterSets;   // every position set, before the range holds it
    std::vector<bool> button9Sets;  // every change of Button9, in order
    std::vector<std::pair<std::string, std::string>> messages;  // caption, text
    std::function<void()> onMessage;                            // runs while a message is shown
    std::vector<int> sleeps;                                    // milliseconds, one per Sleep
    int eventsProcessed = 0;

    double ScaleFactor() const override { return Number("Edit8"); }
    double SideMultiplier() const override { return Number("Edit17"); }
    double SideTextHeight() const override { return Number("Edit3"); }
    double NumberTextHeight() const override { return Number("Edit5"); }
    double NumberRadius() const override { return Number("Edit6"); }
    double TableTextHeight() const override { return Number("Edit9"); }
    double TableRowHeight() const override { return Number("Edit10"); }
    std::string TableWidths() const override {
        return fields.at(areaMethod == 0 ? "Edit11" : "Edit20");
    }
    std::string TextLayer() const override { return fields.at("Edit12"); }
    std::string SideLayer() const override { return fields.at("Edit15"); }
    std::string HeightLayer() const override { return fields.at("Edit19"); }
    double RotationAngleDegrees() const override { return Number("Edit13"); }
    double ArrowSize() const override { return Number("Edit14"); }
    bool LeaderArrow() const override { return leaderArrow; }
    double SideA() const override { return Number("Edit1"); }
    double SideB() const override { return Number("Edit2"); }
    bool AutoSide() const override { return autoSide; }
    int AreaMethod() const override { return areaMethod; }
    bool AllData() const override { return allData; }
    int Keta1() const override { return keta1; }
    int Keta2() const override { return keta2; }
    int Keta3() const override { return keta3; }
    int Marume1() const override { return marume1; }
    int Marume2() const override { return marume2; }
    int Marume3() const override { return marume3; }
    int Counter() const override { return counter; }
    // The counter's range, 1..1000, holds what is set.
    void SetCounter(int position) override {
        counterSets.push_back(position);
        counter = std::clamp(position, 1, 1000);
    }
    geom::TAcadTriangle LastBaseTriangle() const override { return lastBaseTriangle; }
    void SetLastBaseTriangle(const geom::TAcadTriangle& triangle) override {
        lastBaseTriangle = triangle;
    }
    void SetButton9Enabled(bool enabled) override {
        button9Sets.push_back(enabled);
        button9Enabled = enabled;
    }
    void ShowMessage(const std::string& caption, const std::string& text) override {
        messages.emplace_back(caption, text);
        if (onMessage) {
            onMessage();
        }
    }
    void ProcessEvents() override { ++eventsProcessed; }
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }

  private:
    double Number(const std::string& field) const {
        try {
            return geom::ParseGeomNumber(fields.at(field));
        } catch (const geom::ConversionError&) {
            throw cad::BadNumber("'" + fields.at(field) + "' is not a valid floating point value");
        }
    }
};

}  // namespace korvo::testing
