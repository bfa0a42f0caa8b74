# Writes site.dxf, the drawing every case script works on: a parcel, a loose triangle, two sides
# meeting at a corner, a base line and a text.
import sys

import ezdxf

doc = ezdxf.new("R2000")
msp = doc.modelspace()


def outline(points):
    for a, b in zip(points, points[1:] + points[:1]):
        msp.add_line(a, b)


outline([(0, 0), (10000, 0), (12000, 8000), (2000, 9000)])
outline([(20000, 0), (28000, 0), (24000, 6000)])
msp.add_line((40000, 0), (48000, 0))
msp.add_line((40000, 0), (43000, 7000))
msp.add_line((60000, 0), (70000, 0))
msp.add_text("ABC", dxfattribs={"height": 300, "insert": (80000, 0)})
doc.saveas(sys.argv[1])
