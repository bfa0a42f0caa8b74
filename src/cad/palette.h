// What the drawing operations read from and change on the palette: its live settings, the number
// counter, the a-b flip button, the message box and the event pump used while waiting.
#pragma once

#include <stdexcept>
#include <string>

#include "geom/acad_types.h"

namespace cad {

// A palette field whose text is not a number, found when an operation reads it.
class BadNumber : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Settings are read when an operation asks for them, never cached: a text that is not a number
// throws BadNumber at that moment.
class Palette {
  public:
    virtual ~Palette() = default;

    // 尺度 (Edit8): 1, 10, 100 or 1000. Every written length is the drawing length divided by it.
    virtual double ScaleFactor() const = 0;
    // Base-line tool multiplier (Edit17), as typed.
    virtual double SideMultiplier() const = 0;
    virtual double SideTextHeight() const = 0;    // Edit3 文字高
    virtual double NumberTextHeight() const = 0;  // Edit5 番号字高
    virtual double NumberRadius() const = 0;      // Edit6 番号半径
    virtual double TableTextHeight() const = 0;   // Edit9
    virtual double TableRowHeight() const = 0;    // Edit10
    virtual std::string TableWidths() const = 0;  // Edit11 (ﾍﾛﾝ) or Edit20 (三斜) by the method
    virtual std::string TextLayer() const = 0;        // Edit12
    virtual std::string SideLayer() const = 0;        // Edit15
    virtual std::string HeightLayer() const = 0;      // Edit19
    virtual double RotationAngleDegrees() const = 0;  // Edit13
    virtual double ArrowSize() const = 0;             // Edit14
    virtual bool LeaderArrow() const = 0;             // CheckBox3 矢印
    virtual double SideA() const = 0;                 // Edit1
    virtual double SideB() const = 0;                 // Edit2
    virtual bool AutoSide() const = 0;                // CheckBox1 作成側自動
    virtual int AreaMethod() const = 0;               // RadioGroup1: 0 ﾍﾛﾝ, 1 三斜
    virtual bool AllData() const = 0;                 // CheckBox2 全ﾃﾞｰﾀｰ

    // Digits and rounding modes: Keta1/Marume1 lengths, keta2/Marume2 areas, keta3/Marume3 total.
    virtual int Keta1() const = 0;
    virtual int Keta2() const = 0;
    virtual int Keta3() const = 0;
    virtual int Marume1() const = 0;
    virtual int Marume2() const = 0;
    virtual int Marume3() const = 0;

    // Next triangle number (UpDown4 / Edit16), 1..1000.
    virtual int Counter() const = 0;
    virtual void SetCounter(int position) = 0;

    // The base-line tool's last triangle (pt3_temp).
    virtual geom::TAcadTriangle LastBaseTriangle() const = 0;
    virtual void SetLastBaseTriangle(const geom::TAcadTriangle& triangle) = 0;

    virtual void SetButton9Enabled(bool enabled) = 0;

    // A message box owned by the palette, OK button only.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // Keeps the program's own windows responsive while an operation waits for the CAD program.
    virtual void ProcessEvents() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

}  // namespace cad
