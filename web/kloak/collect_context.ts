// What the passes of one collect share about its text, as a plain record that collect builds
// once per text and hands to every pass: values derived from the whole text (its words, its
// languages), worked out once, and answers about single values. A pass given no context, or a
// context of another text, simply works its values out again, so a pass called on its own
// behaves as within a collect.
export interface CollectContext {
  readonly text: string;
  readonly values: Map<unknown, unknown>;
  readonly answers: Answers;
}

// Answers about single values (a word, a finding's wording), by cache name. They depend on the
// value alone, so the pieces of one long text may share them: each piece would otherwise work
// out its words' answers again. They live as long as the collect that made them: words and
// values of a text are personal, so no answer about them outlives it.
export type Answers = Map<string, Map<string, unknown>>;

export function collectContext(text: string, answers: Answers = new Map()): CollectContext {
  return { text, values: new Map(), answers };
}

// The value `compute` gives for the text, once per context and key (a name, or the object the
// value is derived with). Callers must not change what it returns.
export function perText<T>(ctx: CollectContext | undefined, key: unknown, text: string, compute: () => T): T {
  if (!ctx || ctx.text !== text) return compute();
  if (ctx.values.has(key)) return ctx.values.get(key) as T;
  const value = compute();
  ctx.values.set(key, value);
  return value;
}

// The context's cache of answers by `key`, or none without a context.
export function answerCache<V>(ctx: CollectContext | undefined, key: string): Map<string, V> | undefined {
  if (!ctx) return undefined;
  let cache = ctx.answers.get(key) as Map<string, V> | undefined;
  if (!cache) {
    cache = new Map();
    ctx.answers.set(key, cache);
  }
  return cache;
}

// Kept in place of an answer that is undefined, so that a kept answer is told from a missing one
// by a single lookup.
const noAnswer = Symbol('no answer');

// The answer `compute` gives about one value of the text (a word, a finding's wording), worked
// out once per context and key; without a context it is simply worked out again. `compute` is
// given the value and `arg`, so a caller asking for every word need not make a closure for each.
export function answerOnce<V, A = undefined>(
  ctx: CollectContext | undefined,
  key: string,
  value: string,
  compute: (value: string, arg: A) => V,
  arg?: A,
): V {
  const cache = answerCache<V | typeof noAnswer>(ctx, key);
  if (!cache) return compute(value, arg as A);
  // Answers are looked up far more often than made, and a new one is looked up once.
  const kept = cache.get(value);
  if (kept !== undefined) return (kept === noAnswer ? undefined : kept) as V;
  const answer = compute(value, arg as A);
  cache.set(value, answer === undefined ? noAnswer : answer);
  return answer;
}
