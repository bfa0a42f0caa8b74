// What the user answers to prompts: the interface the host asks, and its scripted implementation.
// An interactive front end implements UserInput with a nested event loop, as a CAD program's
// prompt blocks.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cad/automation.h"

namespace host {

enum class RequestKind {
    Point,      // a point; typed text is a point or a keyword
    Entity,     // one entity, picked at a point
    Selection,  // objects on screen
    Text,       // a value or keyword typed at the command line
};

// The block a point prompt places: a front end shows it following the cursor.
struct InsertPreview {
    std::string block;
    double xScale = 1.0;
    double yScale = 1.0;
    double zScale = 1.0;
    double rotation = 0.0;
};

struct InputRequest {
    RequestKind kind = RequestKind::Point;
    std::string prompt;
    std::optional<cad::Point3> basePoint;  // where a rubber band starts
    // A click at this point prompt goes to the running object snap; not for a point that must
    // lie inside an area (BOUNDARY's internal point).
    bool snaps = true;
    std::optional<InsertPreview> insertion;
};

struct Esc {
    friend bool operator==(const Esc&, const Esc&) = default;
};
// A point given by a click or typed coordinates. Only a front end's mouse click says clicked: the
// host then moves it to the running object snap near it; any other point is taken as exact.
struct PointAnswer {
    cad::Point3 point;
    bool clicked = false;
    friend bool operator==(const PointAnswer&, const PointAnswer&) = default;
};
// A pick of whatever lies at the point.
struct PickAnswer {
    cad::Point3 point;
    friend bool operator==(const PickAnswer&, const PickAnswer&) = default;
};
struct SelectionStep {
    enum Kind { Window, Crossing, AtPoint } kind = AtPoint;
    cad::Point3 a;
    cad::Point3 b;  // the other corner of a window
    friend bool operator==(const SelectionStep&, const SelectionStep&) = default;
};
// One complete on-screen selection: its steps add up, as picks do until the user presses Enter.
struct SelectionAnswer {
    std::vector<SelectionStep> steps;
    friend bool operator==(const SelectionAnswer&, const SelectionAnswer&) = default;
};
// Text typed at the command line; "" is a bare Enter.
struct TextAnswer {
    std::string text;
    friend bool operator==(const TextAnswer&, const TextAnswer&) = default;
};
using InputAnswer = std::variant<Esc, PointAnswer, PickAnswer, SelectionAnswer, TextAnswer>;

class UserInput {
  public:
    virtual ~UserInput() = default;
    // Blocks until the user answers the request.
    virtual InputAnswer Ask(const InputRequest& request) = 0;
    // A line for the command-line display (Utility.Prompt, command messages).
    virtual void Message(const std::string& text) = 0;
    // A cancel character arrived while Ask waits (another operation starting): an interactive
    // input ends its wait and answers Esc.
    virtual void Interrupt() {}
};

// Answers from a queue, in order; an empty queue answers Esc, as a user who walked away would be
// cancelled. Keeps a transcript of prompts and messages.
class ScriptedInput : public UserInput {
  public:
    void Push(InputAnswer answer) { answers_.push_back(std::move(answer)); }
    void Point(double x, double y, double z = 0.0) { Push(PointAnswer{{x, y, z}}); }
    void Pick(double x, double y) { Push(PickAnswer{{x, y, 0.0}}); }
    void Text(std::string text) { Push(TextAnswer{std::move(text)}); }
    void Cancel() { Push(Esc{}); }
    void Window(const cad::Point3& a, const cad::Point3& b);
    void Crossing(const cad::Point3& a, const cad::Point3& b);
    void AtPoints(const std::vector<cad::Point3>& points);

    InputAnswer Ask(const InputRequest& request) override;
    void Message(const std::string& text) override;

    std::size_t Pending() const { return answers_.size(); }
    const std::vector<std::string>& Prompts() const { return prompts_; }
    const std::vector<std::string>& Messages() const { return messages_; }

  private:
    std::deque<InputAnswer> answers_;
    std::vector<std::string> prompts_;
    std::vector<std::string> messages_;
};

}  // namespace host
