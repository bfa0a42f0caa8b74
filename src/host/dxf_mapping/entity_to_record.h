// Model entities into DXF records: new records in the document's version, and the original
// record of a changed entity patched in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxf/document.h"
#include "dxf/tag_writer.h"
#include "host/dxf_mapping/record_to_entity.h"
#include "host/model/entities.h"

namespace dxf_mapping::detail {

// What writing an entity needs from the document being written.
class WriterServices {
  public:
    virtual ~WriterServices() = default;
    virtual const dxf::Document& Target() const = 0;
    // Target().Release(), which a writer asks for with every record.
    virtual int Release() const = 0;
    // Whether records carry handles (R13 and later, and R12 files that use them).
    virtual bool UsesHandles() const = 0;
    // A fresh handle for a record the model has none for.
    virtual std::string FreshHandle() = 0;
    // The model entity a record of the document stands for, as a reader finds it.
    virtual host::Entity ReadBack(const dxf::Entity& record) const = 0;
    // The leader settings a dimension style gives, before a record's overrides.
    virtual LeaderStyle DimStyle(const std::string& name) const = 0;
    // The table entries a written record refers to, added when missing.
    virtual void RequireLayer(const std::string& name) = 0;
    virtual void RequireTextStyle(const std::string& name) = 0;
    virtual void RequireDimStyle(const host::LeaderData& leader) = 0;
    virtual void RequireApp(const std::string& name) = 0;
    // The handle of a block's BLOCK_RECORD; "" when there is none.
    virtual std::string BlockRecordHandle(const std::string& name) const = 0;
};

// Where a new record goes: the handle of its owner's block record, and paper space or not.
struct Placement {
    std::string owner;
    bool paperSpace = false;
};

// The records of a new model entity: usually one; a POLYLINE with its VERTEXes and SEQEND for a
// polyline in files older than R14; lines and a SOLID arrow for a leader in R12 files, which have
// no LEADER. Entities the model keeps only as they came give none.
std::vector<dxf::Entity> NewRecords(WriterServices& services, const host::Entity& entity,
                                    const Placement& placement);

// The same records for an ASCII file, laid out straight at the end of `bytes` as their tags would
// be written in `style`, with the same calls on `services` in the same order. Gives the largest
// handle among them, 0 for none.
std::uint64_t WriteNewRecords(WriterServices& services, const host::Entity& entity,
                              const Placement& placement, const dxf::AsciiStyle& style,
                              dxf::ByteRun& bytes);

// Brings a copy of the entity's original record to the model's values. Only the values that
// changed are written, each in place; tags the model does not interpret keep their place and
// order; a vertex list that changed is written anew in its place. False when the record is of
// another kind than the entity now is (the caller then writes new records in its place).
bool PatchRecord(WriterServices& services, const host::Entity& entity, dxf::Entity& record);

// The extended data a leader is written with: the model's, with ACAD DSTYLE overrides of DIMASZ
// (41), DIMSCALE (40) and DIMLDRBLK (341) set where its style and overrides give other values.
std::vector<host::AppData> LeaderXData(const WriterServices& services, const host::Entity& entity);

}  // namespace dxf_mapping::detail
