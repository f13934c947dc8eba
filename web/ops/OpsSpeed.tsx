// The live response-speed page: polled while shown, never two requests at once.
import { useEffect, useRef, useState } from 'react';
import { installHeaders } from '../shell/install_id';
import { startFeed, type Feed } from './ops_feed';
import { browserZone, EMPTY, firstWordMs, fullDate, speedFigures, type SpeedSummary, type Turn } from './ops_format';
import { opsRequest, ownerDenialText, signInText, type OpsResult } from './ops_request';
import { getAccountEmail } from '../account/session_gate';

interface SpeedAnswer {
  rows?: Turn[];
  summary?: SpeedSummary;
  series?: { first_word_p50?: number; first_word_p95?: number }[];
}

const WINDOWS = [
  { value: 'recent', label: 'Recent' },
  { value: '15m', label: '15 min' },
  { value: '1h', label: '1 hour' },
  { value: '24h', label: '24 hours' },
] as const;

const n = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function liveMarker(lastOkAt: number | null, now: number): string {
  if (lastOkAt === null) return 'Waiting';
  const age = now - lastOkAt;
  return age < 2000 ? 'Live' : `Live · ${Math.floor(age / 1000)}s ago`;
}

async function failureLine(result: Exclude<OpsResult, { ok: true }>): Promise<string> {
  if (result.status === 401) return `${signInText()} This page keeps checking.`;
  if (result.status === 403) return `${ownerDenialText(403, await getAccountEmail())} This page keeps checking.`;
  if (result.status === 0) return 'Could not reach the speed feed. Retrying…';
  return `The API answered ${result.status}. Try again in a moment.`;
}

function LineChart({ lines, title }: { lines: { name: string; values: number[] }[]; title: string }) {
  const width = 720;
  const height = 220;
  const top = Math.max(1, ...lines.flatMap((line) => line.values));
  const count = Math.max(2, ...lines.map((line) => line.values.length));
  const point = (value: number, index: number) =>
    `${((index / (count - 1)) * width).toFixed(1)},${(height - (value / top) * (height - 10)).toFixed(1)}`;
  return (
    <figure className="ops-chart">
      <figcaption>{title}</figcaption>
      <svg viewBox={`0 0 ${width} ${height}`} width={width} height={height} role="img" aria-label={title}>
        {lines.map((line, index) => (
          <polyline
            key={line.name}
            className={`ops-line ops-line-${index}`}
            fill="none"
            points={line.values.map(point).join(' ')}
          >
            <title>{line.name}</title>
          </polyline>
        ))}
      </svg>
      <p className="ops-legend">
        {lines.map((line, index) => (
          <span key={line.name} className={`ops-key ops-line-${index}`}>
            {line.name}
          </span>
        ))}
      </p>
    </figure>
  );
}

export function waitParts(turn: Turn): { name: string; value: number }[] {
  const gpu = Math.max(0, n(turn.gpu_ttft_ms));
  return [
    { name: 'Before stream', value: n(turn.pre_ms) },
    { name: 'Queue and lookup', value: n(turn.wait_ms) || n(turn.queue_ms) },
    { name: 'Router', value: n(turn.router_ms) },
    { name: 'Search', value: n(turn.search_ms) },
    { name: 'GPU to first', value: gpu },
    { name: 'Decode', value: Math.max(0, n(turn.total_ms) - n(turn.router_ms) - n(turn.search_ms) - gpu) },
  ];
}

function StackedBars({ turns }: { turns: Turn[] }) {
  const width = 520;
  const height = 220;
  const stacks = turns.map(waitParts);
  const top = Math.max(1, ...stacks.map((parts) => parts.reduce((sum, part) => sum + part.value, 0)));
  const barWidth = width / Math.max(1, stacks.length);
  return (
    <figure className="ops-chart">
      <figcaption>Where the last turns waited (ms)</figcaption>
      <svg
        viewBox={`0 0 ${width} ${height}`}
        width={width}
        height={height}
        role="img"
        aria-label="Where the last turns waited (ms)"
      >
        {stacks.map((parts, column) => {
          let y = height;
          return parts.map((part, index) => {
            const h = (part.value / top) * (height - 10);
            y -= h;
            return (
              <rect
                key={`${column}-${part.name}`}
                className={`ops-line-${index}`}
                x={column * barWidth + 1}
                y={y}
                width={Math.max(1, barWidth - 2)}
                height={h}
              >
                <title>{`${part.name} ${part.value} ms`}</title>
              </rect>
            );
          });
        })}
      </svg>
    </figure>
  );
}

export function OpsSpeed({ onDenied }: { onDenied: (result: OpsResult) => void }) {
  const [windowValue, setWindowValue] = useState<string>('recent');
  const [evalTurns, setEvalTurns] = useState(false);
  const [shadow, setShadow] = useState(false);
  const [answer, setAnswer] = useState<SpeedAnswer | null>(null);
  const [line, setLine] = useState('');
  const [lastOkAt, setLastOkAt] = useState<number | null>(null);
  const [now, setNow] = useState(Date.now());
  const everOk = useRef(false);
  const feed = useRef<Feed | null>(null);
  const denied = useRef(onDenied);
  denied.current = onDenied;

  useEffect(() => {
    const query = { window: windowValue, eval: evalTurns ? 1 : undefined, shadow: shadow ? 1 : undefined };
    const started = startFeed(
      (signal) => opsRequest<SpeedAnswer>('/ops/speed.json', { query, headers: installHeaders(), signal }),
      (result) => {
        if (result.ok) {
          everOk.current = true;
          setAnswer(result.data && typeof result.data === 'object' ? (result.data as SpeedAnswer) : {});
          setLastOkAt(Date.now());
          setLine('');
          return;
        }
        if (!everOk.current) {
          denied.current(result);
          return;
        }
        void failureLine(result).then(setLine);
      },
    );
    feed.current = started;
    const onStorage = () => started.poke();
    globalThis.addEventListener('storage', onStorage);
    return () => {
      globalThis.removeEventListener('storage', onStorage);
      started.stop();
      feed.current = null;
    };
  }, [windowValue, evalTurns, shadow]);

  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);

  const rows = Array.isArray(answer?.rows) ? answer.rows : [];
  const figures = speedFigures(rows, answer?.summary);
  const latest = rows[rows.length - 1];
  const series = Array.isArray(answer?.series) ? answer.series : [];
  const zone = browserZone();
  const newestFirst = [...rows].reverse().slice(0, 40);
  const perTurn = rows.slice(-60);
  return (
    <section className="ops-page">
      <h1>Response speed</h1>
      <p className="ops-sub">
        <span className="ops-live">{liveMarker(lastOkAt, now)}</span>
        {' · Timings only — no prompts. New turns appear automatically'}
        {figures.turns > 0
          ? ` · ${figures.turns} turns · first word p50 ${figures.p50 ?? EMPTY} ms · p95 ${figures.p95 ?? EMPTY} ms`
          : ''}
      </p>
      <div className="ops-controls">
        <div className="ops-seg" role="group" aria-label="Window">
          {WINDOWS.map((w) => (
            <button
              key={w.value}
              type="button"
              aria-pressed={windowValue === w.value}
              onClick={() => setWindowValue(w.value)}
            >
              {w.label}
            </button>
          ))}
        </div>
        <label className="ops-inline">
          <input type="checkbox" checked={evalTurns} onChange={(e) => setEvalTurns(e.target.checked)} /> Eval turns
        </label>
        <label className="ops-inline">
          <input type="checkbox" checked={shadow} onChange={(e) => setShadow(e.target.checked)} /> Shadow API
        </label>
      </div>
      {line ? <p className="ops-error">{line}</p> : null}
      <dl className="ops-figures">
        {[
          ['First word p50', figures.p50 === null ? EMPTY : `${figures.p50} ms`],
          ['First word p95', figures.p95 === null ? EMPTY : `${figures.p95} ms`],
          [
            'Visible TTFT p50 (after waits)',
            answer?.summary?.ttft_ms?.p50 !== undefined ? `${answer.summary.ttft_ms.p50} ms` : EMPTY,
          ],
          [
            'GPU TTFT p50',
            answer?.summary?.gpu_ttft_ms?.p50 !== undefined ? `${answer.summary.gpu_ttft_ms.p50} ms` : EMPTY,
          ],
          ['Last first word', latest ? `${firstWordMs(latest)} ms` : EMPTY],
          ['Decode tok/s', latest && typeof latest.decode_tok_s === 'number' ? latest.decode_tok_s.toFixed(1) : EMPTY],
          [
            'Search last',
            latest && typeof latest.search_ms === 'number'
              ? `${latest.search_ms} ms${n(latest.searches) > 0 ? ` · ${latest.searches}` : ''}`
              : EMPTY,
          ],
          ['Turns', String(figures.turns)],
        ].map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      {windowValue !== 'recent' && series.length > 1 ? (
        <LineChart
          title="First word over time (ms)"
          lines={[
            { name: 'p50', values: series.map((p) => n(p.first_word_p50)) },
            { name: 'p95', values: series.map((p) => n(p.first_word_p95)) },
          ]}
        />
      ) : (
        <LineChart
          title="First word and total, per turn (ms)"
          lines={[
            { name: 'GPU TTFT', values: perTurn.map((t) => n(t.gpu_ttft_ms)) },
            { name: 'Visible TTFT', values: perTurn.map((t) => n(t.ttft_ms)) },
            { name: 'First word', values: perTurn.map(firstWordMs) },
            { name: 'Total', values: perTurn.map((t) => n(t.total_ms)) },
          ]}
        />
      )}
      <StackedBars turns={rows.slice(-24)} />
      <h2>Recent turns</h2>
      {newestFirst.length === 0 ? (
        <p className="ops-muted">No samples in this view yet.</p>
      ) : (
        <table className="ops-table">
          <thead>
            <tr>
              <th>{`Time (${zone})`}</th>
              <th>Mode</th>
              <th>First word</th>
              <th>Wait</th>
              <th>TTFT</th>
              <th>GPU</th>
              <th>Search</th>
              <th>n</th>
              <th>Router</th>
              <th>Total</th>
              <th>tok/s</th>
            </tr>
          </thead>
          <tbody>
            {newestFirst.map((turn, index) => (
              <tr key={index}>
                <td>
                  {fullDate(turn.ts ?? null)}
                  {turn.src === 'shadow' ? ' · shadow' : ''}
                  {turn.lane === 'eval' ? ' · eval' : ''}
                </td>
                <td>{turn.mode === 'protected' ? 'Kloak' : turn.mode === 'open_research' ? 'Direct' : EMPTY}</td>
                <td>{firstWordMs(turn)}</td>
                <td>{n(turn.pre_ms) + n(turn.wait_ms)}</td>
                <td>{n(turn.ttft_ms)}</td>
                <td>{n(turn.gpu_ttft_ms)}</td>
                <td>{n(turn.search_ms)}</td>
                <td>{n(turn.searches)}</td>
                <td>{n(turn.router_ms)}</td>
                <td>{n(turn.total_ms)}</td>
                <td>{typeof turn.decode_tok_s === 'number' ? turn.decode_tok_s.toFixed(1) : EMPTY}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
