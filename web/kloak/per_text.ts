// Work that depends only on a text (its words, its languages) is asked for by several passes of
// one collect; within a scope it is done once for that text. Outside a scope, and for any other
// text, it is simply done again, so a pass called on its own behaves as before.
interface Scope {
  text: string;
  values: Map<unknown, unknown>;
  answers: Answers;
}

// Answers about single values (a word, a finding's wording), by cache name. They depend on the
// value alone, so the pieces of one long text may share them: each piece would otherwise work
// out its words' answers again. They live as long as the collect that made them.
export type Answers = Map<string, Map<string, unknown>>;

let current: Scope | undefined;

export function withTextScope<T>(text: string, run: () => T, answers: Answers = new Map()): T {
  const outer = current;
  current = { text, values: new Map(), answers };
  try {
    return run();
  } finally {
    current = outer;
  }
}

// The value `compute` gives for the text, once per scope and key (a name, or the object the
// value is derived with). Callers must not change what it returns.
export function perText<T>(key: unknown, text: string, compute: () => T): T {
  const scope = current;
  if (!scope || scope.text !== text) return compute();
  if (scope.values.has(key)) return scope.values.get(key) as T;
  const value = compute();
  scope.values.set(key, value);
  return value;
}

// A cache that lives as long as the current scope, or none outside one: words and values of a
// text are personal, so no answer about them outlives the collect that asked.
export function scopeCache<V>(key: string): Map<string, V> | undefined {
  const scope = current;
  if (!scope) return undefined;
  let cache = scope.answers.get(key) as Map<string, V> | undefined;
  if (!cache) {
    cache = new Map();
    scope.answers.set(key, cache);
  }
  return cache;
}

// Kept in place of an answer that is undefined, so that a kept answer is told from a missing one
// by a single lookup.
const noAnswer = Symbol('no answer');

// The answer `compute` gives about one value of the text (a word, a finding's wording), worked
// out once per scope and key; outside a scope it is simply worked out again. `compute` is given
// the value and `arg`, so a caller asking for every word need not make a closure for each.
export function oncePerScope<V, A = undefined>(
  key: string,
  value: string,
  compute: (value: string, arg: A) => V,
  arg?: A,
): V {
  const cache = scopeCache<V | typeof noAnswer>(key);
  if (!cache) return compute(value, arg as A);
  // Answers are looked up far more often than made, and a new one is looked up once.
  const kept = cache.get(value);
  if (kept !== undefined) return (kept === noAnswer ? undefined : kept) as V;
  const answer = compute(value, arg as A);
  cache.set(value, answer === undefined ? noAnswer : answer);
  return answer;
}
