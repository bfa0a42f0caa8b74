// The editor around one drawing.
#include "host/input/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "host/commands/command_line.h"
#include "host/commands/parse.h"
#include "host/input/snaps.h"
#include "text/ascii_case.h"
#include "text/utf.h"

namespace host {
namespace {

// Only x and y go into the text, each with four decimals; z is left out of the message that names
// where a pick found nothing.
std::string Coordinates(const Point3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%.4f,%.4f", p.x, p.y);
    return text;
}

// Matches an abbreviation: the word, upper-cased in ASCII, must be at least `minimum` characters
// and no longer than the keyword, which is compared as given. For example, "pre" becomes "PRE" and
// matches "PREVIOUS", while "PREVIOUSLY" fails for being longer.
bool IsPrefixOf(std::string_view word, std::string_view keyword, std::size_t minimum) {
    const std::string upper = text::AsciiUpper(word);
    return upper.size() >= minimum && upper.size() <= keyword.size() &&
           keyword.substr(0, upper.size()) == upper;
}

}  // namespace

// Members are initialised in declaration order, so drawing_ and input_ are already set when the
// CommandLine is built with a reference to this editor.
Editor::Editor(std::shared_ptr<Drawing> drawing, std::shared_ptr<UserInput> input)
    : drawing_(std::move(drawing)),
      input_(std::move(input)),
      commandLine_(std::make_unique<CommandLine>(*this)) {}

// A command left waiting goes first: it may still talk to the editor (ERASE's highlight).
Editor::~Editor() {
    // Without this reset, members die in reverse declaration order, and highlighted_, previous_,
    // last_ and the counters would be gone before commandLine_'s destructor runs.
    commandLine_.reset();
}

InputAnswer Editor::Ask(const InputRequest& request) {
    // The counter is raised for exactly the span of input_->Ask, and lowered even if Ask throws.
    // IsQuiescent and TypeCharacters read it to know that a prompt is waiting.
    struct Waiting {
        int& count;
        explicit Waiting(int& c) : count(c) { ++count; }
        ~Waiting() { --count; }
    } waiting(waiting_);
    InputAnswer answer = input_->Ask(request);
    // A click at a point prompt lands on the running snap near it; typed and scripted points are
    // exact.
    if (auto* point = std::get_if<PointAnswer>(&answer);
        point != nullptr && point->clicked && request.kind == RequestKind::Point && request.snaps) {
        // The search uses the current pixel size and the running modes. RunningSnapModes yields 0
        // when snaps are suppressed. The base point is passed so that perpendicular snaps can be
        // found.
        if (const auto snap = FindSnap(*drawing_, point->point, PixelSize(*drawing_),
                                       RunningSnapModes(*drawing_), request.basePoint)) {
            point->point = snap->point;
        }
    }
    return answer;
}

void Editor::SetLastPoint(const Point3& point) {
    drawing_->SetVariable("LASTPOINT", point);
}

// Only typed text that does not parse as a point loops back to the prompt. Every other answer
// either yields a point or throws.
Point3 Editor::GetPoint(const std::optional<Point3>& basePoint, const std::string& prompt) {
    Point3 point;
    while (true) {
        const InputAnswer answer = Ask({RequestKind::Point, prompt, basePoint});
        if (const auto* p = std::get_if<PointAnswer>(&answer)) {
            point = p->point;
        } else if (const auto* pick = std::get_if<PickAnswer>(&answer)) {
            point = pick->point;
        } else if (const auto* text = std::get_if<TextAnswer>(&answer)) {
            // Empty text is a bare Enter, which ends the prompt as a cancel rather than as an
            // error.
            if (text->text.empty()) {
                throw cad::Cancelled("no point given");
            }
            const auto typed = ParsePoint(text->text, *drawing_);
            if (!typed) {
                Message(kNotAPoint);
                continue;
            }
            point = *typed;
        } else if (std::holds_alternative<Esc>(answer)) {
            throw cad::Cancelled("cancelled");
        } else {
            throw cad::AutomationError("a selection does not answer a point prompt");
        }
        break;
    }
    // The check covers clicked, picked and typed points alike, so LASTPOINT is never set to a
    // non-finite value.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        throw cad::AutomationError("a point coordinate is not a finite number");
    }
    SetLastPoint(point);
    return point;
}

PickedObject Editor::GetEntity(const std::string& prompt) {
    const InputAnswer answer = Ask({RequestKind::Entity, prompt, std::nullopt});
    Point3 point;
    if (const auto* p = std::get_if<PointAnswer>(&answer)) {
        point = p->point;
    } else if (const auto* pick = std::get_if<PickAnswer>(&answer)) {
        point = pick->point;
    } else if (std::holds_alternative<Esc>(answer) || (std::holds_alternative<TextAnswer>(answer) &&
                                                       std::get<TextAnswer>(answer).text.empty())) {
        throw cad::Cancelled("cancelled");
    } else {
        throw cad::AutomationError("an entity prompt is answered by a pick");
    }
    // The pick uses the drawing's pick aperture and a default filter. An id of 0 means nothing
    // lies under the point.
    const ObjectId id = PickAt(*drawing_, point, PickAperture(*drawing_), EntityFilter{});
    if (id == 0) {
        throw cad::Cancelled("nothing picked at " + Coordinates(point));
    }
    return {id, point};
}

std::vector<ObjectId> Editor::SelectOnScreen(const EntityFilter& filter) {
    // An Esc or an empty text leaves ids empty. RememberSelection then ignores the result, so the
    // previous selection survives a cancelled prompt.
    const InputAnswer answer = Ask({RequestKind::Selection, "オブジェクトを選択: ", std::nullopt});
    std::vector<ObjectId> ids;
    if (const auto* selection = std::get_if<SelectionAnswer>(&answer)) {
        ids = Selected(*selection, filter);
    } else if (const auto* p = std::get_if<PointAnswer>(&answer)) {
        // A bare point answer is read as a selection of one pick step at that point.
        ids = Selected({{{SelectionStep::AtPoint, p->point, p->point}}}, filter);
    } else if (const auto* pick = std::get_if<PickAnswer>(&answer)) {
        ids = Selected({{{SelectionStep::AtPoint, pick->point, pick->point}}}, filter);
    } else if (const auto* text = std::get_if<TextAnswer>(&answer)) {
        if (!text->text.empty() && !SelectByKeyword(text->text, filter, ids)) {
            throw cad::AutomationError("\"" + text->text + "\" is not a selection option");
        }
    }
    RememberSelection(ids);
    return ids;
}

std::vector<ObjectId> Editor::Selected(const SelectionAnswer& answer,
                                       const EntityFilter& filter) const {
    std::vector<ObjectId> ids;
    for (const SelectionStep& step : answer.steps) {
        switch (step.kind) {
            case SelectionStep::Window:
                // AppendUnique keeps first-seen order, so an object caught by a window and picked
                // again later is listed once.
                AppendUnique(ids, SelectWindow(*drawing_, step.a, step.b, filter));
                break;
            case SelectionStep::Crossing:
                AppendUnique(ids, SelectCrossing(*drawing_, step.a, step.b, filter));
                break;
            case SelectionStep::AtPoint:
                if (const ObjectId id =
                        PickAt(*drawing_, step.a, PickAperture(*drawing_), filter)) {
                    AppendUnique(ids, {id});
                }
                break;
        }
    }
    return ids;
}

bool Editor::SelectByKeyword(std::string_view word, const EntityFilter& filter,
                             std::vector<ObjectId>& into) const {
    // A single leading underscore is dropped before matching, so "_ALL" reads as "ALL".
    if (!word.empty() && word.front() == '_') {
        word.remove_prefix(1);
    }
    // PREVIOUS is tested before LAST, and both take a one-letter abbreviation, so "P" and "L"
    // work. ALL must be spelled out in full, so "A" returns false. The previous ids are passed
    // through this call's filter again.
    if (IsPrefixOf(word, "PREVIOUS", 1)) {
        std::vector<ObjectId> previous;
        for (ObjectId id : PreviousSelection()) {
            if (filter.Accepts(drawing_->Get(id))) {
                previous.push_back(id);
            }
        }
        AppendUnique(into, previous);
    } else if (IsPrefixOf(word, "LAST", 1)) {
        if (const ObjectId id = SelectLast(*drawing_, filter)) {
            AppendUnique(into, {id});
        }
    } else if (text::EqualsIgnoringAsciiCase(word, "ALL")) {
        AppendUnique(into, SelectAll(*drawing_, filter));
    } else {
        return false;
    }
    return true;
}

// An empty result never replaces the stored list, so a selection that found nothing keeps the
// earlier one as Previous.
void Editor::RememberSelection(const std::vector<ObjectId>& ids) {
    if (!ids.empty()) {
        previous_ = ids;
    }
}

// previous_ itself is not pruned. An id that is found unerased again later counts once more.
std::vector<ObjectId> Editor::PreviousSelection() const {
    std::vector<ObjectId> live;
    for (ObjectId id : previous_) {
        const Entity* entity = drawing_->Find(id);
        if (entity != nullptr && !entity->erased) {
            live.push_back(id);
        }
    }
    return live;
}

void Editor::SendCommand(std::string_view text) {
    // The repeat is run only after Send has returned, so a palette operation never starts inside
    // the command line.
    commandLine_->Send(text);
    RunRequestedRepeat();
}

void Editor::TypeCharacters(std::string_view text) {
    // Ctrl+C and Esc characters interrupt the user input only while a prompt is waiting. At other
    // times they simply go to the command line.
    if (waiting_ > 0 && text.find_first_of("\x03\x1b") != std::string_view::npos) {
        input_->Interrupt();
    }
    commandLine_->Type(text);
    RunRequestedRepeat();
}

std::optional<std::string> Editor::RepeatRequested() {
    if (last_.name.empty()) {
        return std::nullopt;
    }
    if (last_.palette) {
        // The caption is only stored here. RunRequestedRepeat runs it once SendCommand or
        // TypeCharacters gets control back, and a second request before then overwrites the first.
        paletteRepeatPending_ = last_.name;
        return std::nullopt;
    }
    return last_.name;
}

// A palette operation sends its own commands: it runs once the command line has returned.
void Editor::RunRequestedRepeat() {
    // std::exchange clears the pending caption before the hook runs, so commands the hook sends
    // cannot run it again. With no hook registered, the caption is dropped.
    if (const auto caption = std::exchange(paletteRepeatPending_, std::nullopt)) {
        if (paletteRepeat_) {
            paletteRepeat_(*caption);
        }
    }
}

// The groups REDO takes add up to the drawing's redo list; a change since (which empties it) or
// another way of undoing makes them single steps.
void Editor::SyncUndoneGroups() {
    // For example, groups {3, 2} sum to 5. If the drawing's redo count is now 0 after a new
    // change, the list is emptied. If it is 4 after some other undo, it becomes four groups of 1.
    std::size_t total = 0;
    for (int group : undoneGroups_) {
        total += static_cast<std::size_t>(group);
    }
    if (total != drawing_->RedoCount()) {
        undoneGroups_.assign(drawing_->RedoCount(), 1);
    }
}

void Editor::Undo(int count) {
    // Syncing first means the group pushed below stacks onto a list that already matches the
    // drawing's redo count.
    SyncUndoneGroups();
    int undone = 0;
    for (; undone < count; ++undone) {
        const auto name = drawing_->Undo();
        if (!name) {
            break;
        }
        Message("元に戻す: " + *name);
    }
    // When nothing was undone, no group is recorded, so a REDO cannot replay an empty group.
    if (undone == 0) {
        Message("元に戻す操作はありません。");
        return;
    }
    // UNDO 3 with only two steps available breaks after 2 and records 2, which keeps the sum equal
    // to the redo count.
    undoneGroups_.push_back(undone);
}

void Editor::Redo() {
    SyncUndoneGroups();
    if (undoneGroups_.empty()) {
        Message("やり直す操作はありません。");
        return;
    }
    // The group is popped before replaying. If the drawing runs out early, the shortfall is not
    // kept; the next sync regroups whatever is left as single steps.
    const int count = undoneGroups_.back();
    undoneGroups_.pop_back();
    int redone = 0;
    for (; redone < count; ++redone) {
        const auto name = drawing_->Redo();
        if (!name) {
            break;
        }
        Message("やり直し: " + *name);
    }
    if (redone == 0) {
        Message("やり直す操作はありません。");
    }
}

// A high surrogate seen last is kept in pendingHighSurrogate_ between calls, so a pair split
// across two deliveries still joins.
void Editor::TypeUtf16(std::u16string_view units) {
    std::string utf8;
    const auto append = [&](char32_t cp) { text::AppendUtf8(utf8, cp); };
    for (char16_t unit : units) {
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (pendingHighSurrogate_ != 0) {
            const char16_t pending = std::exchange(pendingHighSurrogate_, char16_t{0});
            if (low) {
                // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                append(0x10000 + ((static_cast<char32_t>(pending) - 0xD800) << 10) +
                       (static_cast<char32_t>(unit) - 0xDC00));
                continue;
            }
            // A pending high surrogate not followed by a low one becomes U+FFFD. The current unit
            // is then handled on its own below.
            append(0xFFFD);
        }
        if (high) {
            pendingHighSurrogate_ = unit;
        } else {
            // A low surrogate with no high one before it becomes U+FFFD. Any other unit is a code
            // point in its own right.
            append(low ? 0xFFFD : unit);
        }
    }
    // A call holding only a high surrogate yields no text, so nothing is typed until its partner
    // arrives.
    if (!utf8.empty()) {
        TypeCharacters(utf8);
    }
}

bool Editor::IsQuiescent() const {
    return waiting_ == 0 && !commandLine_->IsActive();
}

}  // namespace host
