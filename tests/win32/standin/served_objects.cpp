// Member tables of the served objects: each reads its arguments, calls the cad interface and
// converts the result.
#include "served_objects.h"

#include "win32/com_platform.h"

namespace standin {
namespace {

using namespace win32;
using cad::Point3;

ComPtr<IDispatch> ServeObject(std::shared_ptr<cad::Object> object);
ComPtr<IDispatch> ServeEntity(std::shared_ptr<cad::Entity> entity);

ComVariant Object(ComPtr<IDispatch> object) {
    return MakeDispatch(object.get());
}

// An argument the caller left out gives nullopt instead of a point. That includes a position past
// the end, which CallArgs reports as its omitted placeholder.
std::optional<Point3> OptionalPoint(const VARIANT& value) {
    return IsOmitted(value) ? std::nullopt : std::optional(ReadPoint(value));
}

// A selection filter is two adjacent arguments: the group codes at `first` and the values at
// `first + 1`. For example, Select passes 3, so it reads arguments 3 and 4. A filter left off the
// end reads as two omitted arguments.
cad::GroupData Filter(const CallArgs& args, std::size_t first) {
    return ReadGroupData(args[first], args[first + 1]);
}

// VariantClear releases whatever the caller's out VARIANT held before it is overwritten. Release
// then hands ownership of the new value to the caller, so the local ComVariant does not free it.
void SetOut(VARIANT& out, ComVariant value) {
    VariantClear(&out);
    out = value.Release();
}

// Members every object has.
void AddObjectMembers(std::vector<Member>& m, std::shared_ptr<cad::Object> o) {
    m.push_back({"ObjectID", [o](const CallArgs&) { return MakeObjectId(o->ObjectID()); }, {}});
    m.push_back({"GetXData",
                 [o](const CallArgs& a) {
                     // Argument 0 is read as text and selects the data. Arguments 1 and 2 must be
                     // VARIANTs passed by reference; otherwise Out throws and the call fails with
                     // DISP_E_EXCEPTION.
                     const cad::GroupData data = o->GetXData(ReadText(a[0]));
                     // No data sets both out-parameters to an empty VARIANT rather than to empty
                     // arrays.
                     if (data.empty()) {
                         SetOut(a.Out(1), ComVariant());
                         SetOut(a.Out(2), ComVariant());
                     } else {
                         auto [codes, values] = MakeGroupData(data);
                         SetOut(a.Out(1), std::move(codes));
                         SetOut(a.Out(2), std::move(values));
                     }
                     return ComVariant();
                 },
                 {}});
    m.push_back({"SetXData",
                 [o](const CallArgs& a) {
                     // The codes in argument 0 and the values in argument 1 are read together into
                     // one group list.
                     o->SetXData(ReadGroupData(a[0], a[1]));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"Delete",
                 [o](const CallArgs&) {
                     o->Delete();
                     return ComVariant();
                 },
                 {}});
}

// Every entity table starts with the object members, so an entity answers ObjectID, GetXData,
// SetXData and Delete too. DISPIDs are table positions plus one, so this order fixes the ids.
void AddEntityMembers(std::vector<Member>& m, std::shared_ptr<cad::Entity> e) {
    AddObjectMembers(m, e);
    m.push_back({"EntityName", [e](const CallArgs&) { return MakeText(e->EntityName()); }, {}});
    m.push_back({"Layer", [e](const CallArgs&) { return MakeText(e->Layer()); },
                 [e](const CallArgs& a) { e->Layer(ReadText(a.Value())); }});
    m.push_back({"Update",
                 [e](const CallArgs&) {
                     e->Update();
                     return ComVariant();
                 },
                 {}});
    m.push_back({"Rotate",
                 [e](const CallArgs& a) {
                     // Argument 0 is the base point and argument 1 the angle, passed through as
                     // read.
                     e->Rotate(ReadPoint(a[0]), ReadDouble(a[1]));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"Erase",
                 [e](const CallArgs&) {
                     e->Erase();
                     return ComVariant();
                 },
                 {}});
}

// `get` and `set` are member pointers called on the shared object. Leaving `set` null gives a
// read-only property: its put stays empty, and Invoke answers a write with DISP_E_MEMBERNOTFOUND.
template <class T>
void AddPointProperty(std::vector<Member>& m, const char* name, std::shared_ptr<T> t,
                      Point3 (T::*get)() const, void (T::*set)(const Point3&) = nullptr) {
    Member member{name, [t, get](const CallArgs&) { return MakePoint(((*t).*get)()); }, {}};
    if (set != nullptr) {
        member.put = [t, set](const CallArgs& a) { ((*t).*set)(ReadPoint(a.Value())); };
    }
    m.push_back(std::move(member));
}

// Only the first kind matched by the else-if chain adds its members. An entity of none of these
// kinds is served with just the common entity members.
ComPtr<IDispatch> ServeEntity(std::shared_ptr<cad::Entity> entity) {
    std::vector<Member> m;
    AddEntityMembers(m, entity);
    if (auto line = std::dynamic_pointer_cast<cad::Line>(entity)) {
        AddPointProperty<cad::Line>(m, "StartPoint", line, &cad::Line::StartPoint);
        AddPointProperty<cad::Line>(m, "EndPoint", line, &cad::Line::EndPoint);
    } else if (auto pline = std::dynamic_pointer_cast<cad::LWPolyline>(entity)) {
        m.push_back({"Coordinates",
                     [pline](const CallArgs&) { return MakeDoubles(pline->Coordinates()); },
                     {}});
        m.push_back({"Closed", [pline](const CallArgs&) { return MakeBool(pline->Closed()); }, {}});
    } else if (auto text = std::dynamic_pointer_cast<cad::Text>(entity)) {
        m.push_back({"TextString", [text](const CallArgs&) { return MakeText(text->TextString()); },
                     [text](const CallArgs& a) { text->TextString(ReadText(a.Value())); }});
        m.push_back({"Alignment", [text](const CallArgs&) { return MakeInt(text->Alignment()); },
                     [text](const CallArgs& a) { text->Alignment(ReadInt(a.Value())); }});
        // The same name is passed as getter and setter. The parameter types pick the overloads
        // `Point3() const` and `void(const Point3&)`.
        AddPointProperty<cad::Text>(m, "TextAlignmentPoint", text, &cad::Text::TextAlignmentPoint,
                                    &cad::Text::TextAlignmentPoint);
        AddPointProperty<cad::Text>(m, "InsertionPoint", text, &cad::Text::InsertionPoint,
                                    &cad::Text::InsertionPoint);
        m.push_back({"Rotation", [text](const CallArgs&) { return MakeDouble(text->Rotation()); },
                     [text](const CallArgs& a) { text->Rotation(ReadDouble(a.Value())); }});
        m.push_back({"Height", [text](const CallArgs&) { return MakeDouble(text->Height()); }, {}});
    } else if (auto circle = std::dynamic_pointer_cast<cad::Circle>(entity)) {
        AddPointProperty<cad::Circle>(m, "Center", circle, &cad::Circle::Center);
        m.push_back(
            {"Radius", [circle](const CallArgs&) { return MakeDouble(circle->Radius()); }, {}});
    } else if (auto insert = std::dynamic_pointer_cast<cad::BlockReference>(entity)) {
        m.push_back({"Name", [insert](const CallArgs&) { return MakeText(insert->Name()); }, {}});
        AddPointProperty<cad::BlockReference>(m, "InsertionPoint", insert,
                                              &cad::BlockReference::InsertionPoint);
        // Each piece goes back through ServeEntity, so it gets the members of its own kind. The
        // result is an array of dispatch pointers in the order Explode returned them.
        m.push_back({"Explode",
                     [insert](const CallArgs&) {
                         std::vector<ComPtr<IDispatch>> pieces;
                         for (auto& piece : insert->Explode()) {
                             pieces.push_back(ServeEntity(piece));
                         }
                         return MakeDispatchArray(pieces);
                     },
                     {}});
    }
    return MakeServerObject(std::move(m));
}

// Entities get the full entity table. Any other object gets only the four members every object
// has.
ComPtr<IDispatch> ServeObject(std::shared_ptr<cad::Object> object) {
    if (auto entity = std::dynamic_pointer_cast<cad::Entity>(object)) {
        return ServeEntity(std::move(entity));
    }
    std::vector<Member> m;
    AddObjectMembers(m, std::move(object));
    return MakeServerObject(std::move(m));
}

// A null entity becomes an AutomationError. Invoke turns that into DISP_E_EXCEPTION with this
// message, instead of serving an object whose members would dereference null.
ComPtr<IDispatch> ServeEntityOrNothing(std::shared_ptr<cad::Entity> entity) {
    if (!entity) {
        throw cad::AutomationError("no such object");
    }
    return ServeEntity(std::move(entity));
}

// Works for any container type with AddLine, AddText, AddCircle, Count and Item; it is used for
// blocks and for model space. New entities are served through ServeEntity, so the caller gets the
// members of their kind.
template <class C>
void AddContainerMembers(std::vector<Member>& m, std::shared_ptr<C> c) {
    m.push_back({"AddLine",
                 [c](const CallArgs& a) {
                     // Argument 0 is the start point and argument 1 the end point.
                     return Object(ServeEntity(c->AddLine(ReadPoint(a[0]), ReadPoint(a[1]))));
                 },
                 {}});
    m.push_back({"AddText",
                 [c](const CallArgs& a) {
                     // The arguments are the string, the insertion point and the height, in that
                     // order.
                     return Object(ServeEntity(
                         c->AddText(ReadText(a[0]), ReadPoint(a[1]), ReadDouble(a[2]))));
                 },
                 {}});
    m.push_back({"AddCircle",
                 [c](const CallArgs& a) {
                     return Object(ServeEntity(c->AddCircle(ReadPoint(a[0]), ReadDouble(a[1]))));
                 },
                 {}});
    m.push_back({"Count", [c](const CallArgs&) { return MakeInt(c->Count()); }, {}});
    // The index in argument 0 is passed through as read; a null result is reported as an error.
    m.push_back(
        {"Item",
         [c](const CallArgs& a) { return Object(ServeEntityOrNothing(c->Item(ReadInt(a[0])))); },
         {}});
}

// A block adds its own Name and Delete to the container members.
ComPtr<IDispatch> ServeBlock(std::shared_ptr<cad::Block> block) {
    std::vector<Member> m;
    AddContainerMembers(m, block);
    m.push_back({"Name", [block](const CallArgs&) { return MakeText(block->Name()); }, {}});
    m.push_back({"Delete",
                 [block](const CallArgs&) {
                     block->Delete();
                     return ComVariant();
                 },
                 {}});
    return MakeServerObject(std::move(m));
}

ComPtr<IDispatch> ServeLayer(std::shared_ptr<cad::LayerObject> layer) {
    return MakeServerObject(
        {{"Name", [layer](const CallArgs&) { return MakeText(layer->Name()); }, {}}});
}

ComPtr<IDispatch> ServeSelectionSet(std::shared_ptr<cad::SelectionSet> s) {
    std::vector<Member> m;
    m.push_back({"Name", [s](const CallArgs&) { return MakeText(s->Name()); }, {}});
    m.push_back({"Count", [s](const CallArgs&) { return MakeInt(s->Count()); }, {}});
    m.push_back(
        {"Item",
         [s](const CallArgs& a) { return Object(ServeEntityOrNothing(s->Item(ReadInt(a[0])))); },
         {}});
    m.push_back({"Clear",
                 [s](const CallArgs&) {
                     s->Clear();
                     return ComVariant();
                 },
                 {}});
    m.push_back({"Select",
                 [s](const CallArgs& a) {
                     // Argument 0 is cast straight to SelectMode. The two corner points are
                     // optional, and the filter occupies arguments 3 and 4.
                     s->Select(static_cast<cad::SelectMode>(ReadInt(a[0])), OptionalPoint(a[1]),
                               OptionalPoint(a[2]), Filter(a, 3));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"SelectAtPoint",
                 [s](const CallArgs& a) {
                     s->SelectAtPoint(ReadPoint(a[0]), Filter(a, 1));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"SelectByPolygon",
                 [s](const CallArgs& a) {
                     // Argument 1 is a flat x, y, z list. For example, 9 numbers make 3 points in
                     // order, while 8 numbers fail with an AutomationError before any selection is
                     // made.
                     const std::vector<double> flat = ReadDoubles(a[1]);
                     if (flat.size() % 3 != 0) {
                         throw cad::AutomationError("a point list holds three numbers a point");
                     }
                     std::vector<Point3> points;
                     for (std::size_t i = 0; i < flat.size(); i += 3) {
                         points.push_back({flat[i], flat[i + 1], flat[i + 2]});
                     }
                     s->SelectByPolygon(static_cast<cad::SelectMode>(ReadInt(a[0])), points,
                                        Filter(a, 2));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"SelectOnScreen",
                 [s](const CallArgs& a) {
                     // The filter alone occupies arguments 0 and 1.
                     s->SelectOnScreen(Filter(a, 0));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"Delete",
                 [s](const CallArgs&) {
                     s->Delete();
                     return ComVariant();
                 },
                 {}});
    return MakeServerObject(std::move(m));
}

ComPtr<IDispatch> ServeUtility(std::shared_ptr<cad::Utility> u) {
    std::vector<Member> m;
    m.push_back({"GetPoint",
                 [u](const CallArgs& a) {
                     // Both arguments are optional: an omitted base point becomes nullopt, and an
                     // omitted prompt becomes an empty string.
                     return MakePoint(u->GetPoint(
                         OptionalPoint(a[0]), IsOmitted(a[1]) ? std::string() : ReadText(a[1])));
                 },
                 {}});
    m.push_back({"GetEntity",
                 [u](const CallArgs& a) {
                     // The prompt is argument 2 and the out-parameters are 0 and 1. The pick runs
                     // before Out checks them, so a by-value out argument fails only after the
                     // pick.
                     const cad::PickedEntity picked =
                         u->GetEntity(IsOmitted(a[2]) ? std::string() : ReadText(a[2]));
                     SetOut(a.Out(0), Object(ServeEntity(picked.entity)));
                     SetOut(a.Out(1), MakePoint(picked.pickPoint));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"Prompt",
                 [u](const CallArgs& a) {
                     u->Prompt(ReadText(a[0]));
                     return ComVariant();
                 },
                 {}});
    return MakeServerObject(std::move(m));
}

ComPtr<IDispatch> ServeDocument(std::shared_ptr<cad::Document> d) {
    std::vector<Member> m;
    // Each read builds a new server object over a fresh ModelSpace result, so two reads give two
    // distinct COM objects.
    m.push_back({"ModelSpace",
                 [d](const CallArgs&) {
                     std::vector<Member> space;
                     AddContainerMembers(space, d->ModelSpace());
                     return Object(MakeServerObject(std::move(space)));
                 },
                 {}});
    m.push_back(
        {"Blocks",
         [d](const CallArgs&) {
             // The lambdas capture the shared collection, which keeps it alive as long as the
             // returned object lives.
             auto blocks = d->Blocks();
             return Object(MakeServerObject({
                 {"Count", [blocks](const CallArgs&) { return MakeInt(blocks->Count()); }, {}},
                 {"Item",
                  [blocks](const CallArgs& a) {
                      return Object(ServeBlock(blocks->Item(ReadInt(a[0]))));
                  },
                  {}},
                 {"Add",
                  [blocks](const CallArgs& a) {
                      return Object(ServeBlock(blocks->Add(ReadPoint(a[0]), ReadText(a[1]))));
                  },
                  {}},
             }));
         },
         {}});
    m.push_back(
        {"Layers",
         [d](const CallArgs&) {
             auto layers = d->Layers();
             return Object(MakeServerObject({
                 {"Count", [layers](const CallArgs&) { return MakeInt(layers->Count()); }, {}},
                 {"Item",
                  [layers](const CallArgs& a) {
                      return Object(ServeLayer(layers->Item(ReadInt(a[0]))));
                  },
                  {}},
                 {"Add",
                  [layers](const CallArgs& a) {
                      return Object(ServeLayer(layers->Add(ReadText(a[0]))));
                  },
                  {}},
             }));
         },
         {}});
    m.push_back({"SelectionSets",
                 [d](const CallArgs&) {
                     auto sets = d->SelectionSets();
                     return Object(MakeServerObject({
                         {"Count", [sets](const CallArgs&) { return MakeInt(sets->Count()); }, {}},
                         {"Item",
                          [sets](const CallArgs& a) {
                              return Object(ServeSelectionSet(sets->Item(ReadInt(a[0]))));
                          },
                          {}},
                         {"Add",
                          [sets](const CallArgs& a) {
                              return Object(ServeSelectionSet(sets->Add(ReadText(a[0]))));
                          },
                          {}},
                     }));
                 },
                 {}});
    m.push_back(
        {"Utility", [d](const CallArgs&) { return Object(ServeUtility(d->Utility())); }, {}});
    // The variable name is argument 0; the value's type is decided by MakeVariant.
    m.push_back({"GetVariable",
                 [d](const CallArgs& a) { return MakeVariant(d->GetVariable(ReadText(a[0]))); },
                 {}});
    m.push_back({"SetVariable",
                 [d](const CallArgs& a) {
                     d->SetVariable(ReadText(a[0]), ReadVariant(a[1]));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"SendCommand",
                 [d](const CallArgs& a) {
                     d->SendCommand(ReadText(a[0]));
                     return ComVariant();
                 },
                 {}});
    m.push_back({"ObjectIdToObject",
                 [d](const CallArgs& a) {
                     // The id in argument 0 is read as a 64-bit integer. No match is an error, and
                     // a non-entity object gets only the object members.
                     auto object = d->ObjectIdToObject(ReadInt64(a[0]));
                     if (!object) {
                         throw cad::AutomationError("no object has that id");
                     }
                     return Object(ServeObject(std::move(object)));
                 },
                 {}});
    return MakeServerObject(std::move(m));
}

}  // namespace

ComPtr<IDispatch> ServeApplication(std::shared_ptr<cad::Application> app) {
    std::vector<Member> m;
    m.push_back({"ActiveDocument",
                 [app](const CallArgs&) { return Object(ServeDocument(app->ActiveDocument())); },
                 {}});
    m.push_back({"HWND",
                 [app](const CallArgs&) {
                     // The handle is returned as VT_I8, a 64-bit integer, so a handle value of any
                     // width fits.
                     ComVariant v;
                     v.get()->vt = VT_I8;
                     v.get()->llVal = static_cast<LONGLONG>(app->HWND());
                     return v;
                 },
                 {}});
    m.push_back({"GetAcadState",
                 [app](const CallArgs&) {
                     // The state is read once, when GetAcadState is called. The returned object
                     // keeps reporting that captured value, not a live one.
                     const bool quiescent = app->GetAcadState().IsQuiescent;
                     return Object(MakeServerObject(
                         {{"IsQuiescent",
                           [quiescent](const CallArgs&) { return MakeBool(quiescent); },
                           {}}}));
                 },
                 {}});
    // Passing the application interface's GUID makes QueryInterface answer it as well as IUnknown
    // and IDispatch.
    return MakeServerObject(std::move(m), &kApplicationInterface);
}

}  // namespace standin
