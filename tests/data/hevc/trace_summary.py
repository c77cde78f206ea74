#!/usr/bin/env python3
"""Summarises what ffmpeg's trace_headers bitstream filter prints of an HEVC
elementary stream, one NAL unit per line, as C++ initialisers for the tests:
{nal_unit_type, first_slice_segment_in_pic_flag, slice_type,
 slice_pic_order_cnt_lsb, {SEI payload types}, pic_struct,
 au_cpb_removal_delay_minus1, pic_dpb_output_delay} (0 where absent).

    ffmpeg -i F.hevc -c copy -bsf:v trace_headers -f null - 2>&1 \
        | python3 trace_summary.py
"""
import re
import sys

FIELD = re.compile(r"^(?:\[trace_headers @ [^]]*\] )?\d+\s+(\S+)\s+[01]+ = (-?\d+)")
units = []
in_packets = False
ff = 0
for line in sys.stdin:
    if "Packet:" in line:
        in_packets = True
    m = FIELD.match(line.strip())
    if not m or not in_packets:
        continue
    name, value = m.group(1), int(m.group(2))
    if name == "nal_unit_type":
        units.append({"type": value, "sei": []})
        continue
    if not units:
        continue
    u = units[-1]
    if name == "ff_byte":
        ff += 255
    elif name == "last_payload_type_byte":
        u["sei"].append(ff + value)
        ff = 0
    elif name == "last_payload_size_byte":
        ff = 0
    elif name in ("first_slice_segment_in_pic_flag", "slice_type",
                  "slice_pic_order_cnt_lsb", "pic_struct",
                  "au_cpb_removal_delay_minus1",
                  "pic_dpb_output_delay") and name not in u:
        u[name] = value

for u in units:
    sei = ", ".join(str(t) for t in u["sei"])
    print("    {%d, %d, %d, %d, {%s}, %d, %d, %d}," % (
        u["type"], u.get("first_slice_segment_in_pic_flag", 0),
        u.get("slice_type", 0), u.get("slice_pic_order_cnt_lsb", 0), sei,
        u.get("pic_struct", 0), u.get("au_cpb_removal_delay_minus1", 0),
        u.get("pic_dpb_output_delay", 0)))
