#!/usr/bin/env bash
# Retrains the name model from the seed and writes web/kloak/ner/{vocab.txt, model.int8.onnx,
# model.int8.onnx.sha256, config.json} and the file the page loads, model.ort (with its
# .sha256). Run by `make ner-model`; the output is committed, so CI never runs this. Installs
# the training packages itself (they are not build dependencies).
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(python3-torch python3-onnx python3-numpy libopenblas0-pthread)
source tools/install-missing.sh
install_missing "${packages[@]}"

# Debian's python, whatever else is first on PATH: the packages above are installed for it.
python=/usr/bin/python3
out=tools/ner/out
node tools/ner/make-vocab.mjs
node tools/ner/make-data.mjs --seed 1729
# Passive waiting: on a busy machine spinning threads cost more than they give.
train() { OMP_WAIT_POLICY=PASSIVE "$python" tools/ner/train.py --data "$out" "$@"; }
# From scratch, with some name pieces swapped for ordinary words so that the words around a name
# count; it stops early on the development split and keeps its best weights.
train --steps 1800 --lr 2e-3 --name-noise 0.12 --seed 1729 --out "$out/model.onnx"
"$python" tools/ner/quantize.py "$out/model.onnx" web/kloak/ner/model.int8.onnx
node tools/ner/write-config.mjs
node tools/ner/make-ort.mjs
# How the shipped model does on the development split, through the web client's own decoder.
node tools/ner/score.mjs web/kloak/ner/model.int8.onnx "$out/dev.jsonl"
# On the evaluation split: held-out sentences with held-out everyday names.
node tools/ner/score.mjs web/kloak/ner/model.int8.onnx "$out/eval.jsonl"
# And on the held-out shapes: ordinary words where a name could stand, people in new sentences.
node tools/ner/score.mjs web/kloak/ner/model.int8.onnx "$out/shapes.jsonl"
