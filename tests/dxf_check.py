"""Independent checks of DXF files written by Korvo, through ezdxf (Debian's python3-ezdxf).

Run with /usr/bin/python3: the interpreter first on PATH may not have ezdxf.

  dxf_check.py compare ORIGINAL RESULT [--text T]... [--xdata APP]... [--no-audit]
      Every entity (all layouts and blocks) and object of ORIGINAL is in RESULT with the same
      type, attributes and extended data; the records RESULT adds have handles above every
      handle of ORIGINAL and its $HANDSEED, and their layout as owner; $HANDSEED lies above
      every handle of RESULT; the audit finds no more errors than in ORIGINAL. --text asks
      for a new TEXT with that content, --xdata for a new entity carrying that application.
  dxf_check.py summary FILE
      One line per fact: "version V", "type T N" (model space counts), "text S" (model
      space TEXT contents), "layer L", "xdata APP N", "audit N".
  dxf_check.py extents FILE
      One line "HANDLE TYPE XMIN YMIN XMAX YMAX" per model space entity ezdxf can bound.

Prints "OK" and exits 0, or prints one "FAIL: ..." line per finding and exits 1.
"""

import collections
import io
import sys

import ezdxf
from ezdxf import recover
from ezdxf.lldxf import tagger
from ezdxf.lldxf.encoding import decode_dxf_unicode


def load(path):
    """The document as ezdxf reads it; through its recover loader when readfile refuses the
    file (ezdxf 0.18 refuses some valid files, such as non-ASCII layer names in R12)."""
    try:
        return ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
        return doc


def file_handles(path):
    """The handles the file itself holds (ezdxf adds records of its own on loading)."""
    with open(path, "rb") as stream:
        data = stream.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        tags = tagger.binary_tags_loader(data)
    else:
        text = data.decode("latin-1")
        tags = tagger.ascii_tags_loader(io.StringIO(text))
    handles = set()
    record = None  # the type of the record the tag belongs to; SECTION in the header
    for tag in tags:
        if tag.code == 0:
            record = str(tag.value).strip()
        elif record != "SECTION" and (tag.code == 5 or (tag.code == 105 and record == "DIMSTYLE")):
            handles.add(str(tag.value).strip().upper())
    return handles


def records(doc, handles):
    """Every entity (layouts, blocks) and object of the file by handle."""
    found = {}
    for block in doc.blocks:
        for entity in block:
            found.setdefault(entity.dxf.handle, entity)
    for layout in doc.layouts:
        for entity in layout:
            found.setdefault(entity.dxf.handle, entity)
    for obj in doc.objects:
        found.setdefault(obj.dxf.handle, obj)
    return {h: e for h, e in found.items() if h.upper() in handles}


def xdata_of(entity):
    if entity.xdata is None:
        return {}
    return {app: [tuple(tag) for tag in tags] for app, tags in entity.xdata.data.items()}


def attributes(entity):
    attrs = entity.dxfattribs()
    attrs.pop("owner", None)
    return attrs


def audit_errors(doc):
    try:
        return len(doc.audit().errors)
    except Exception:  # ezdxf 0.18's audit crashes on some valid files
        return None


def handle_value(text):
    try:
        return int(text, 16)
    except (TypeError, ValueError):
        return 0


def compare(args):
    original_path, result_path = args[0], args[1]
    texts = [args[i + 1] for i, a in enumerate(args) if a == "--text"]
    apps = [args[i + 1] for i, a in enumerate(args) if a == "--xdata"]
    audit = "--no-audit" not in args
    failures = []

    original = load(original_path)
    result = load(result_path)
    original_handles = file_handles(original_path)
    result_handles = file_handles(result_path)
    before = records(original, original_handles)
    after = records(result, result_handles)

    new_entities = []
    if original.dxfversion == "AC1009":
        # R12 records need no handles, and ezdxf numbers those without on loading: each
        # layout's and block's records are compared in order, the new ones coming after them.
        before = {}
        pairs = [(l.name, l, result.layouts.get(l.name)) for l in original.layouts]
        pairs += [(b.name, b, result.blocks.get(b.name)) for b in original.blocks]
        for name, space, copy_space in pairs:
            copies = list(copy_space) if copy_space is not None else []
            entities = list(space)
            for index, entity in enumerate(entities):
                copy = copies[index] if index < len(copies) else None
                if copy is None or copy.dxftype() != entity.dxftype():
                    failures.append(f"{name}: record {index} {entity.dxftype()} is missing")
                    continue
                a, b = attributes(entity), attributes(copy)
                a.pop("handle", None)
                b.pop("handle", None)
                if a != b or xdata_of(copy) != xdata_of(entity):
                    failures.append(f"{name}: record {index} {entity.dxftype()} changed")
            if space is original.modelspace():
                new_entities += copies[len(entities):]
    for handle, entity in before.items():
        copy = after.get(handle)
        if copy is None:
            failures.append(f"{entity.dxftype()} {handle} is missing")
            continue
        if copy.dxftype() != entity.dxftype():
            failures.append(f"{handle} was {entity.dxftype()}, is {copy.dxftype()}")
            continue
        if attributes(copy) != attributes(entity):
            failures.append(f"{entity.dxftype()} {handle} changed its attributes")
        if xdata_of(copy) != xdata_of(entity):
            failures.append(f"{entity.dxftype()} {handle} changed its extended data")

    seed = handle_value(original.header.get("$HANDSEED", "0"))
    highest = max([handle_value(h) for h in original_handles] + [seed - 1])
    new = {h: e for h, e in after.items() if h not in before}
    if original.dxfversion == "AC1009":
        new = {e.dxf.handle: e for e in new_entities}
    for handle, entity in new.items():
        if original.dxfversion == "AC1009" and "$HANDSEED" not in original.header:
            continue  # a file without handles: ezdxf numbers the records
        if handle_value(handle) <= highest:
            failures.append(f"new {entity.dxftype()} {handle} is not above {highest:X}")
        if result.dxfversion > "AC1009" and entity.dxftype() not in ("VERTEX", "SEQEND"):
            owner = result.entitydb.get(entity.dxf.get("owner", "0"))
            if owner is None or owner.dxftype() not in ("BLOCK_RECORD", "DICTIONARY"):
                failures.append(f"new {entity.dxftype()} {handle} has no valid owner")
    result_seed = handle_value(result.header.get("$HANDSEED", "0"))
    if result_seed and any(handle_value(h) >= result_seed for h in after):
        failures.append(f"$HANDSEED {result_seed:X} is not above every handle")

    # Files before R2007 carry characters outside their code page as \\U+XXXX.
    new_texts = [decode_dxf_unicode(e.dxf.text) for e in new.values() if e.dxftype() == "TEXT"]
    for text in texts:
        if text not in new_texts:
            failures.append(f"no new TEXT {text!r} (new texts: {new_texts!r})")
    for app in apps:
        if not any(e.has_xdata(app) for e in new.values() if hasattr(e, "has_xdata")):
            failures.append(f"no new entity carries {app} extended data")

    if audit:
        errors_before = audit_errors(load(original_path))
        if errors_before is not None:
            errors_after = audit_errors(load(result_path))
            if errors_after is None or errors_after > errors_before:
                failures.append(f"audit: {errors_before} errors before, {errors_after} after")
    return failures


def summary(args):
    doc = load(args[0])
    print("version", doc.dxfversion)
    msp = doc.modelspace()
    for kind, count in sorted(collections.Counter(e.dxftype() for e in msp).items()):
        print("type", kind, count)
    for entity in msp.query("TEXT"):
        print("text", decode_dxf_unicode(entity.dxf.text))
    for layer in doc.layers:
        print("layer", decode_dxf_unicode(layer.dxf.name))
    apps = collections.Counter()
    for entity in msp:
        if entity.xdata is not None:
            apps.update(entity.xdata.data.keys())
    for app, count in sorted(apps.items()):
        print("xdata", app, count)
    print("audit", audit_errors(doc))
    return []


def extents(args):
    from ezdxf import bbox

    doc = load(args[0])
    for entity in doc.modelspace():
        try:
            box = bbox.extents([entity])
        except Exception:
            continue
        if box.has_data:
            print(entity.dxf.handle, entity.dxftype(), box.extmin.x, box.extmin.y, box.extmax.x,
                  box.extmax.y)
    return []


def main():
    command, args = sys.argv[1], sys.argv[2:]
    failures = {"compare": compare, "summary": summary, "extents": extents}[command](args)
    for failure in failures:
        print("FAIL:", failure)
    if not failures and command == "compare":
        print("OK")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
