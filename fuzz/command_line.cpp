// Fuzz body of the embedded host's command line: untrusted text sent or typed, untrusted answers.
#include <limits>
#include <memory>
#include <string>

#include "drawing_checks.h"
#include "entries.h"
#include "host/automation/automation_host.h"
#include "host/input/user_input.h"
#include "host/model/drawing.h"

namespace fuzz {

namespace {

using host::Point3;

// Reads the answers from the bytes after the command text, a few bytes each.
class AnswerBytes {
  public:
    AnswerBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Mostly small grid values, so that answers land on the drawing; now and then a value a
    // careless command would turn into non-finite geometry.
    double Coordinate() {
        const std::uint8_t b = Byte();
        switch (b) {
            case 0xF0:
                return std::numeric_limits<double>::quiet_NaN();
            case 0xF1:
                return std::numeric_limits<double>::infinity();
            case 0xF2:
                return 1e300;
            case 0xF3:
                return -1e300;
            case 0xF4:
                return std::numeric_limits<double>::denorm_min();
            default:
                return (static_cast<int>(b) - 100) * 0.5;
        }
    }
    Point3 NextPoint() {
        const double x = Coordinate();
        const double y = Coordinate();
        return {x, y, 0.0};
    }
    std::string Text() {
        const std::size_t length = Byte() % 16;
        std::string text;
        for (std::size_t i = 0; i < length && !Done(); ++i) {
            text += static_cast<char>(Byte());
        }
        return text;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void QueueAnswers(AnswerBytes bytes, host::ScriptedInput& input) {
    for (int count = 0; count < 32 && !bytes.Done(); ++count) {
        switch (bytes.Byte() % 7) {
            case 0:
                input.Cancel();
                break;
            case 1:
                input.Push(host::PointAnswer{bytes.NextPoint()});
                break;
            case 2:
                input.Push(host::PickAnswer{bytes.NextPoint()});
                break;
            case 3: {
                const Point3 a = bytes.NextPoint();
                input.Window(a, bytes.NextPoint());
                break;
            }
            case 4: {
                const Point3 a = bytes.NextPoint();
                input.Crossing(a, bytes.NextPoint());
                break;
            }
            case 5:
                input.AtPoints({bytes.NextPoint()});
                break;
            default:
                input.Text(bytes.Text());
                break;
        }
    }
}

// A small drawing with something of every kind the commands work on: a closed square divided by
// a diagonal, a circle, a text, a polyline and a block with its reference.
std::shared_ptr<host::Drawing> SmallDrawing() {
    auto drawing = std::make_shared<host::Drawing>();
    const auto add = [&](host::BlockKey owner, host::Geometry geometry) {
        host::Entity entity;
        entity.geometry = std::move(geometry);
        drawing->AddEntity(owner, std::move(entity));
    };
    const host::BlockKey model = drawing->ModelSpace();
    const Point3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        add(model, host::LineData{corners[i], corners[(i + 1) % 4]});
    }
    add(model, host::LineData{corners[0], corners[2]});
    add(model, host::CircleData{{20, 5, 0}, 3});
    host::TextData text;
    text.text = "12.34";
    text.insertion = {2, 2, 0};
    add(model, text);
    host::LwPolylineData polyline;
    polyline.vertices = {{30, 0}, {40, 0, 0.5}, {40, 10}};
    add(model, polyline);
    const host::BlockKey block = drawing->AddBlock("B", {0, 0, 0});
    add(block, host::LineData{{0, 0, 0}, {1, 1, 0}});
    host::InsertData insert;
    insert.block = "B";
    insert.insertion = {-5, -5, 0};
    add(model, insert);
    return drawing;
}

}  // namespace

int CommandLine(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the channel, the text runs to the first NUL, the answers follow it.
    const bool typed = (data[0] & 1) != 0;
    std::size_t end = 1;
    while (end < size && data[end] != 0) {
        ++end;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), end - 1);

    auto input = std::make_shared<host::ScriptedInput>();
    if (end < size) {
        QueueAnswers(AnswerBytes(data + end + 1, size - end - 1), *input);
    }
    const std::shared_ptr<host::Drawing> drawing = SmallDrawing();
    const auto application = host::MakeEmbeddedHost(drawing, input);
    host::Editor& editor = application->Document()->editor();

    try {
        if (typed) {
            editor.TypeCharacters(text);
        } else {
            editor.SendCommand(text);
        }
    } catch (const cad::AutomationError&) {
        // A refused command line: the error an operation reports.
    }
    // A cancel ends whatever the text left waiting, as the palette's next operation sends it.
    editor.TypeCharacters("\x03");
    if (!editor.IsQuiescent()) {
        Violated("the host is not quiescent after a cancel");
    }
    CheckFiniteGeometry(*drawing, "a command");
    return 0;
}

}  // namespace fuzz
