#!/usr/bin/env python3
"""Stores every float initializer of 4,096 values or more of the exported name model as int8
with one scale, turned back into floats by a DequantizeLinear node, and writes the model's
SHA-256 beside it.

    python3 tools/ner/quantize.py tools/ner/out/model.onnx web/kloak/ner/model.int8.onnx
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


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = sys.argv[1], sys.argv[2]
    model = quantized(onnx.load(source))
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
