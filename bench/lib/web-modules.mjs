// Loads the web client's TypeScript modules in node through Vite, for the benchmarks.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

// ORVANE_BENCH_ROOT points at another copy of the tree (an earlier version of web/ beside this
// one, for a before-and-after run in turn); by default it is this tree.
const root = process.env.ORVANE_BENCH_ROOT ?? fileURLToPath(new URL('../..', import.meta.url));

export async function openWebModules() {
  const server = await createServer({
    root,
    configFile: false,
    logLevel: 'error',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  return { load: (path) => server.ssrLoadModule(path), close: () => server.close() };
}
