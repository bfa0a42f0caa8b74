#!/usr/bin/python3
# Writes the three fixtures of tests/data that stand for traits of other writers: a dxfrw writer's
# layout, LEADERs with no vertices, lowercase \U+ escapes in MTEXT. Run once with Debian's
# python3-ezdxf (/usr/bin/python3 tests/data/make_fixtures.py); the tests read the files it wrote.
import io
import pathlib
import re
import sys

import ezdxf

HERE = pathlib.Path(__file__).resolve().parent
FLOAT_CODES = [(10, 59), (110, 149), (210, 239), (1010, 1059)]


def tags(text):
    lines = text.splitlines()
    return [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def is_float(code):
    return any(low <= int(code) <= high for low, high in FLOAT_CODES)


def dxfrw_layout(pairs, comment):
    """Codes without padding, whole numbers without a fraction, a 999 comment first."""
    out = [("999", comment)]
    for code, value in pairs:
        if is_float(code) and re.fullmatch(r"-?\d+\.0", value):
            value = value[:-2]
        out.append((code, value))
    return out


def empty_leaders(pairs, count):
    """The first COUNT LEADERs as some writers leave them: vertex count 0, no vertices."""
    out = []
    leaders = 0
    emptied = False
    for code, value in pairs:
        if code == "0":
            leaders += value == "LEADER"
            emptied = value == "LEADER" and leaders <= count
        elif emptied and code == "76":
            value = "0"
        elif emptied and code in ("10", "20", "30"):
            continue
        out.append((code, value))
    return out


def lowercase_escapes(pairs):
    """Text outside the code page as \\U+xxxx escapes with lowercase hex digits."""
    def escape(c):
        try:
            c.encode("cp1252")
            return c
        except UnicodeEncodeError:
            return f"\\U+{ord(c):04x}"
    return [(c, "".join(map(escape, v)) if c in ("1", "3") else v) for c, v in pairs]


def save(doc, name, *steps):
    stream = io.StringIO()
    doc.write(stream)
    pairs = tags(stream.getvalue())
    for step in steps:
        pairs = step(pairs)
    text = "".join(f"{code}\n{value}\n" for code, value in pairs)
    encoding = "utf-8" if doc.dxfversion >= "AC1021" else "cp1252"
    (HERE / name).write_bytes(text.encode(encoding))


def text_insert():
    doc = ezdxf.new("R2007")
    doc.layers.add("PLAN", color=3)
    doc.layers.add("LABELS", color=1)
    mark = doc.blocks.new("SURVEY_MARK")
    mark.add_circle((0, 0), 50)
    mark.add_line((-80, 0), (80, 0))
    mark.add_line((0, -80), (0, 80))
    mark.add_text("P", dxfattribs={"height": 40, "insert": (60, 60)})
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (900, 0))
    door.add_arc((0, 0), 900, 0, 90)
    msp = doc.modelspace()
    outline = [(0, 0), (12000, 0), (12000, 8000), (5000, 9500), (0, 8000)]
    msp.add_lwpolyline(outline, close=True, dxfattribs={"layer": "PLAN"})
    msp.add_lwpolyline([(3000, 0), (3000, 8600)], dxfattribs={"layer": "PLAN"})
    msp.add_lwpolyline([(0, 4000), (12000, 4000)], dxfattribs={"layer": "PLAN"})
    for i, (x, y) in enumerate(outline, start=1):
        msp.add_blockref("SURVEY_MARK", (x, y), dxfattribs={"layer": "PLAN"})
        msp.add_text(f"P{i}", dxfattribs={"layer": "LABELS", "height": 250,
                                          "insert": (x + 150, y + 150)})
    msp.add_blockref("DOOR", (3000, 1000), dxfattribs={"rotation": 90})
    for i, (x, y, words) in enumerate([(1500, 2000, "Room 1"), (7500, 2000, "Room 2"),
                                       (1500, 6000, "Hall"), (7500, 6000, "Room 3")]):
        msp.add_text(words, dxfattribs={"layer": "LABELS", "height": 300, "insert": (x, y),
                                        "rotation": 0 if i % 2 == 0 else 15})
    save(doc, "r2007_dxfrw_layout_text_insert.dxf",
         lambda p: dxfrw_layout(p, "dxfrw-style layout, written for Korvo's tests"))


def empty_leader_drawing():
    doc = ezdxf.new("R2007", setup=True)
    msp = doc.modelspace()
    msp.add_line((0, 0), (4000, 0))
    msp.add_line((4000, 0), (4000, 3000))
    msp.add_line((4000, 3000), (0, 0))
    msp.add_circle((2700, 1000), 300)
    msp.add_lwpolyline([(0, -500), (4000, -500)])
    msp.add_text("1", dxfattribs={"height": 250, "insert": (2600, 900)})
    for start in [(1000, 1000), (3000, 2000)]:
        msp.add_leader([start, (start[0] + 800, start[1] + 400)])
    msp.add_leader([(500, -200), (900, 300), (1600, 300)])
    # The first two lose their vertices; the third stays a valid leader beside them.
    save(doc, "r2007_dxfrw_layout_empty_leaders.dxf", lambda p: empty_leaders(p, 2),
         lambda p: dxfrw_layout(p, "dxfrw-style layout, written for Korvo's tests"))


def escaped_mtext():
    doc = ezdxf.new("R2000")
    doc.header["$DWGCODEPAGE"] = "ANSI_1252"
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (2100, 0), (2100, 2970), (0, 2970)], close=True)
    msp.add_line((1200, 0), (1200, 300))
    msp.add_line((1200, 300), (2100, 300))
    for i, words in enumerate(["Кадастровый план", "Лист 1", "Масштаб 1:500", "Plan Ñ 7"]):
        msp.add_mtext(words, dxfattribs={"char_height": 40, "insert": (1250, 250 - i * 60)})
    save(doc, "r2000_mtext_lowercase_escapes.dxf", lowercase_escapes)


if __name__ == "__main__":
    text_insert()
    empty_leader_drawing()
    escaped_mtext()
    sys.exit(0)
