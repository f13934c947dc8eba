#!/usr/bin/env python3
"""Stores every float initializer of 4,096 values or more of the exported name model as int8
with one scale, turned back into floats by a DequantizeLinear node, and writes the model's
SHA-256 beside it. A table that is only looked up (the embeddings) stays int8 at run time: its
rows are looked up first and only those turned into floats, the same floats, so the runtime never
holds the whole table as floats. --lookups moves the lookups of a model quantized before.

    python3 tools/ner/quantize.py tools/ner/out/model.onnx web/kloak/ner/model.int8.onnx
    python3 tools/ner/quantize.py --lookups web/kloak/ner/model.int8.onnx web/kloak/ner/model.int8.onnx
"""
import hashlib
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

SMALLEST = 4096


def quantized(model):
    graph = model.graph
    kept, nodes = [], []
    for init in graph.initializer:
        values = numpy_helper.to_array(init)
        if init.data_type != TensorProto.FLOAT or values.size < SMALLEST:
            kept.append(init)
            continue
        # Symmetric: zero stays exactly zero, and one scale per tensor is enough at this size.
        peak = float(np.abs(values).max())
        scale = np.float32(peak / 127.0 if peak > 0 else 1.0)
        q = np.clip(np.round(values / scale), -127, 127).astype(np.int8)
        kept.append(numpy_helper.from_array(q, f"{init.name}_int8"))
        kept.append(numpy_helper.from_array(np.array(scale, dtype=np.float32), f"{init.name}_scale"))
        kept.append(numpy_helper.from_array(np.array(0, dtype=np.int8), f"{init.name}_zero"))
        nodes.append(
            helper.make_node(
                "DequantizeLinear",
                [f"{init.name}_int8", f"{init.name}_scale", f"{init.name}_zero"],
                [init.name],
                name=f"{init.name}_dequantize",
            )
        )
    del graph.initializer[:]
    graph.initializer.extend(kept)
    everything = nodes + list(graph.node)
    del graph.node[:]
    graph.node.extend(everything)
    return model


def lookups_before_dequantize(model):
    """Gather(DequantizeLinear(table), ids) becomes DequantizeLinear(Gather(table, ids)) where the
    table's floats feed nothing but lookups: with one scale per table both give equal values."""
    graph = model.graph
    scalars = {i.name for i in graph.initializer if len(i.dims) == 0}
    outputs = {o.name for o in graph.output}
    dequantized = {
        n.output[0]: n for n in graph.node if n.op_type == "DequantizeLinear" and n.input[1] in scalars
    }
    readers = {}
    for node in graph.node:
        for name in node.input:
            readers.setdefault(name, []).append(node)

    def only_looked_up(name):
        reads = readers.get(name, [])
        return bool(reads) and all(r.op_type == "Gather" and list(r.input).index(name) == 0 for r in reads)

    movable = {name for name in dequantized if name not in outputs and only_looked_up(name)}
    nodes = []
    for node in graph.node:
        if node.op_type == "DequantizeLinear" and node.output[0] in movable:
            continue
        if node.op_type == "Gather" and node.input[0] in movable:
            dq = dequantized[node.input[0]]
            rows = f"{node.output[0]}_int8"
            lookup = helper.make_node("Gather", [dq.input[0], *node.input[1:]], [rows], name=node.name)
            lookup.attribute.extend(node.attribute)
            back = helper.make_node(
                "DequantizeLinear", [rows, *dq.input[1:]], list(node.output), name=f"{node.name}_dequantize"
            )
            nodes.extend([lookup, back])
            continue
        nodes.append(node)
    del graph.node[:]
    graph.node.extend(nodes)
    return model


def main():
    args = sys.argv[1:]
    lookups_only = args[:1] == ["--lookups"]
    if lookups_only:
        args = args[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = args
    model = onnx.load(source)
    model = lookups_before_dequantize(model if lookups_only else quantized(model))
    onnx.checker.check_model(model)
    data = model.SerializeToString()
    for path, content in ((target, data), (target + ".sha256", None)):
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            if content is None:
                name = os.path.basename(target)
                f.write(f"{hashlib.sha256(data).hexdigest()}  {name}\n".encode())
            else:
                f.write(content)
        os.replace(tmp, path)
    print(f"wrote {target} ({len(data):,} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
