#!/usr/bin/env python3
"""Trains the name model (a BERT-tiny token classifier: 2 layers of 128, 37 labels) on the data
that make-data.mjs wrote, and exports it as ONNX (opset 14) for quantize.py.

    python3 tools/ner/train.py --steps 1800 [--data tools/ner/out] [--out tools/ner/out/model.onnx]
        [--resume tools/ner/out/model.onnx --lr 1e-3 --name-noise 0]

Every --check steps the whole person spans on the development split (dev.jsonl, carved from the
training side) are scored as the web client decodes them; the weights with the best F1 are
exported, and training stops once --patience checks in a row bring no better one. The evaluation split is never looked at.
"""
import copy
import argparse
import json
import math
import os
import random
import sys
import time

import torch
from torch import nn

VOCAB = 30522
HIDDEN = 128
LAYERS = 2
HEADS = 2
FFN = 512
POSITIONS = 128
LABELS = 37
PERSON = (4, 5)
# Ordinary word pieces (after the unused and single-character entries): stand-ins for names the
# model has not met, so that it learns to find a name from the words around it.
ORDINARY_IDS = (1996, 29611)
# The web client's decoder drops pieces and spans scored below this (web/kloak/ner_decode.ts).
MIN_TOKEN_SCORE = 0.55


class Layer(nn.Module):
    def __init__(self):
        super().__init__()
        self.query = nn.Linear(HIDDEN, HIDDEN)
        self.key = nn.Linear(HIDDEN, HIDDEN)
        self.value = nn.Linear(HIDDEN, HIDDEN)
        self.output = nn.Linear(HIDDEN, HIDDEN)
        self.attention_norm = nn.LayerNorm(HIDDEN, eps=1e-12)
        self.intermediate = nn.Linear(HIDDEN, FFN)
        self.ffn_output = nn.Linear(FFN, HIDDEN)
        self.ffn_norm = nn.LayerNorm(HIDDEN, eps=1e-12)
        self.dropout = nn.Dropout(0.1)
        self.gelu = nn.GELU()

    def heads(self, x):
        b, n, _ = x.shape
        return x.view(b, n, HEADS, HIDDEN // HEADS).transpose(1, 2)

    def forward(self, x, bias):
        b, n, _ = x.shape
        q, k, v = self.heads(self.query(x)), self.heads(self.key(x)), self.heads(self.value(x))
        scores = torch.matmul(q, k.transpose(-1, -2)) / math.sqrt(HIDDEN // HEADS) + bias
        context = torch.matmul(self.dropout(torch.softmax(scores, dim=-1)), v)
        context = context.transpose(1, 2).reshape(b, n, HIDDEN)
        x = self.attention_norm(x + self.dropout(self.output(context)))
        return self.ffn_norm(x + self.dropout(self.ffn_output(self.gelu(self.intermediate(x)))))


class TinyBert(nn.Module):
    def __init__(self):
        super().__init__()
        self.word_embeddings = nn.Embedding(VOCAB, HIDDEN)
        self.position_embeddings = nn.Embedding(POSITIONS, HIDDEN)
        self.token_type_embeddings = nn.Embedding(2, HIDDEN)
        self.embedding_norm = nn.LayerNorm(HIDDEN, eps=1e-12)
        self.dropout = nn.Dropout(0.1)
        self.layers = nn.ModuleList([Layer() for _ in range(LAYERS)])
        self.classifier = nn.Linear(HIDDEN, LABELS)
        for m in self.modules():
            if isinstance(m, (nn.Linear, nn.Embedding)):
                nn.init.normal_(m.weight, std=0.02)
            if isinstance(m, nn.Linear):
                nn.init.zeros_(m.bias)

    def forward(self, input_ids, attention_mask, token_type_ids):
        n = input_ids.shape[1]
        positions = torch.arange(n, dtype=torch.long).unsqueeze(0)
        x = (
            self.word_embeddings(input_ids)
            + self.position_embeddings(positions)
            + self.token_type_embeddings(token_type_ids)
        )
        x = self.dropout(self.embedding_norm(x))
        bias = (1.0 - attention_mask.to(x.dtype))[:, None, None, :] * -10000.0
        for layer in self.layers:
            x = layer(x, bias)
        return self.classifier(x)


def read_jsonl(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def resume_from(model, path):
    """Takes the weights of an exported model: named initializers by name, and the linear layers'
    weights (exported transposed, unnamed) in the order the layers run."""
    import onnx
    from onnx import numpy_helper

    found = {i.name: numpy_helper.to_array(i) for i in onnx.load(path).graph.initializer}
    state = model.state_dict()
    unnamed = [v for k, v in found.items() if k.startswith("onnx::MatMul")]
    linears = [f"layers.{n}.{p}.weight" for n in range(LAYERS) for p in
               ("query", "key", "value", "output", "intermediate", "ffn_output")] + ["classifier.weight"]
    if len(unnamed) != len(linears):
        raise SystemExit(f"{path}: {len(unnamed)} linear weights, expected {len(linears)}")
    for name, value in zip(linears, unnamed):
        state[name] = torch.from_numpy(value.T.copy())
    for name in state:
        if name in found:
            state[name] = torch.from_numpy(found[name].copy())
    model.load_state_dict(state)


def batch_of(rows, rng, noisy):
    n = max(len(r["ids"]) for r in rows)
    ids = torch.zeros(len(rows), n, dtype=torch.long)
    mask = torch.zeros(len(rows), n, dtype=torch.long)
    labels = torch.full((len(rows), n), -100, dtype=torch.long)
    for i, r in enumerate(rows):
        row_ids = list(r["ids"])
        if noisy:
            for j, label in enumerate(r["labels"]):
                if label in PERSON and rng.random() < noisy:
                    row_ids[j] = rng.randint(*ORDINARY_IDS)
        ids[i, : len(row_ids)] = torch.tensor(row_ids)
        mask[i, : len(row_ids)] = 1
        labels[i, : len(row_ids)] = torch.tensor(r["labels"])
    return ids, mask, labels


def batches_by_length(rows, size, rng):
    """One pass over the rows in batches of similar length, so that little of a batch is padding."""
    order = rng.sample(range(len(rows)), len(rows))
    out = []
    for start in range(0, len(order), size * 50):
        chunk = sorted(order[start : start + size * 50], key=lambda i: len(rows[i]["ids"]))
        out += [[rows[i] for i in chunk[j : j + size]] for j in range(0, len(chunk), size)]
    rng.shuffle(out)
    return out


def continuation_ids(vocab_path):
    """Which vocabulary ids continue a word ("##" pieces): a span never starts on one, and one
    that ends before them takes them in, as the web client's decoder does."""
    with open(vocab_path, encoding="utf-8") as f:
        flags = [line.rstrip("\n").startswith("##") for line in f]
    out = torch.zeros(max(VOCAB, len(flags)), dtype=torch.bool)
    out[: len(flags)] = torch.tensor(flags)
    return out


def gold_spans(labels):
    """Person spans of one row as (first, last) piece indexes: a B and the I pieces after it."""
    out, first = [], None
    for j, label in enumerate(labels):
        if first is not None and label != PERSON[1]:
            out.append((first, j - 1))
            first = None
        if label == PERSON[0]:
            first = j
    if first is not None:
        out.append((first, len(labels) - 1))
    return out


def decoded_spans(best, score, continues, length):
    """Person spans of one row the way the web client decodes them: a span opens on a B piece that
    starts a word, goes on over I pieces, and closes on anything else or a piece scored below the
    decoder's floor; a span whose mean score is below the floor is dropped. [CLS] and [SEP] (the
    first and last rows) are never read."""
    out, first, scores = [], None, []

    def close(last):
        if first is not None and sum(scores) / len(scores) >= MIN_TOKEN_SCORE:
            while last + 2 < length and continues[last + 1]:
                last += 1
            out.append((first, last))

    for j in range(1, length - 1):
        label, sure = best[j], score[j]
        if first is not None and label == PERSON[1] and sure >= MIN_TOKEN_SCORE:
            scores.append(sure)
            continue
        close(j - 1)
        first, scores = None, []
        if label == PERSON[0] and sure >= MIN_TOKEN_SCORE and not continues[j]:
            first, scores = j, [sure]
    close(length - 2)
    return out


PARTICLES = set("van von der den de del della di da du des la le ter ten zu y e bin ibn al el dos das do d' st.".split())


def has_name_shape(row, span):
    """Whether the decoder's filter lets the span's words through as a name: each capitalised, or
    a particle after the first (web/kloak/ner_decode.ts). Rows without offsets keep every span."""
    if "offsets" not in row:
        return True
    first, last = span
    words = row["text"][row["offsets"][first - 1][0] : row["offsets"][last - 1][1]].split()
    if not words or len(words) > 5 or any(ch.isdigit() for w in words for ch in w):
        return False
    return all(w[0].isupper() or (i > 0 and w in PARTICLES) for i, w in enumerate(words))


def person_span_scores(model, rows, continuation):
    """Precision, recall and F1 of whole person spans on `rows`: a span counts only where both its
    first and last pieces match, so a checkpoint that moves a name's start onto the word before
    it loses here, where a piece count would hardly see it."""
    model.eval()
    hit = gold = found = 0
    with torch.no_grad():
        for start in range(0, len(rows), 64):
            chunk = rows[start : start + 64]
            ids, mask, labels = batch_of(chunk, None, 0.0)
            probs = torch.softmax(model(ids, mask, torch.zeros_like(ids)), dim=-1)
            score, best = probs.max(-1)
            for i, r in enumerate(chunk):
                n = len(r["ids"])
                want = set(gold_spans(r["labels"]))
                got = decoded_spans(best[i, :n].tolist(), score[i, :n].tolist(),
                                    continuation[ids[i, :n]].tolist(), n)
                got = {span for span in got if has_name_shape(r, span)}
                hit += len(want & got)
                gold += len(want)
                found += len(got)
    model.train()
    precision, recall = hit / max(found, 1), hit / max(gold, 1)
    return precision, recall, 2 * precision * recall / max(precision + recall, 1e-9)


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--data", default=os.path.join(here, "out"))
    parser.add_argument("--out", default=os.path.join(here, "out", "model.onnx"))
    parser.add_argument("--vocab", default=os.path.join(here, "..", "..", "web", "kloak", "ner", "vocab.txt"))
    parser.add_argument("--steps", type=int, default=500)
    parser.add_argument("--batch", type=int, default=32)
    parser.add_argument("--lr", type=float, default=3e-3)
    parser.add_argument("--seed", type=int, default=1729)
    parser.add_argument("--threads", type=int, default=3)
    # Share of name pieces swapped for ordinary words, so that context alone can find a name.
    parser.add_argument("--name-noise", type=float, default=0.12)
    parser.add_argument("--resume", help="an exported model to go on training from")
    parser.add_argument("--check", type=int, default=200, help="steps between development checks")
    parser.add_argument("--patience", type=int, default=3)
    args = parser.parse_args()

    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    rng = random.Random(args.seed)
    train = read_jsonl(os.path.join(args.data, "train.jsonl"))
    development = read_jsonl(os.path.join(args.data, "dev.jsonl"))
    continuation = continuation_ids(args.vocab)
    model = TinyBert()
    if args.resume:
        resume_from(model, args.resume)
    optimiser = torch.optim.AdamW(model.parameters(), lr=args.lr, weight_decay=0.01)
    warmup = max(1, args.steps // 20)
    schedule = torch.optim.lr_scheduler.LambdaLR(
        optimiser, lambda s: min((s + 1) / warmup, max(0.0, (args.steps - s) / (args.steps - warmup)))
    )
    loss_of = nn.CrossEntropyLoss(ignore_index=-100)
    started = time.time()
    batches = []
    best, best_score, stale = None, -1.0, 0
    for step in range(1, args.steps + 1):
        if not batches:
            batches = batches_by_length(train, args.batch, rng)
        rows = batches.pop()
        ids, mask, labels = batch_of(rows, rng, args.name_noise)
        logits = model(ids, mask, torch.zeros_like(ids))
        loss = loss_of(logits.view(-1, LABELS), labels.view(-1))
        optimiser.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(model.parameters(), 1.0)
        optimiser.step()
        schedule.step()
        if step % 50 == 0 or step == args.steps or step in (1, 10, 25):
            per_step = (time.time() - started) / step
            line = f"step {step}/{args.steps} loss {loss.item():.4f} {per_step:.2f} s/step"
            if step % args.check == 0 or step == args.steps:
                precision, recall, score = person_span_scores(model, development, continuation)
                line += f" dev person spans precision {precision:.3f} recall {recall:.3f} F1 {score:.3f}"
                if score > best_score:
                    best, best_score, stale = copy.deepcopy(model.state_dict()), score, 0
                    line += " (best)"
                else:
                    stale += 1
            print(line, flush=True)
            if stale >= args.patience:
                print(f"no better development score in {stale} checks: stopping", flush=True)
                break

    if best is not None:
        model.load_state_dict(best)
    model.eval()
    example = torch.ones(1, 16, dtype=torch.long)
    axes = {0: "batch", 1: "sequence"}
    tmp = args.out + ".tmp"
    torch.onnx.export(
        model,
        (example, example, torch.zeros_like(example)),
        tmp,
        opset_version=14,
        input_names=["input_ids", "attention_mask", "token_type_ids"],
        output_names=["logits"],
        dynamic_axes={"input_ids": axes, "attention_mask": axes, "token_type_ids": axes, "logits": axes},
    )
    os.replace(tmp, args.out)
    print(f"wrote {args.out} after {time.time() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
