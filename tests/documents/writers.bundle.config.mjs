// Bundles the export writers for node as the web client ships them. Asset imports (`?url`,
// `?raw`) of modules the writers pull in but never call become empty strings: only Vite
// serves those.
export default {
  input: 'web/documents/writers.ts',
  platform: 'node',
  // One file: the lazy imports of those modules are inlined rather than split off.
  output: { format: 'esm', file: process.env.ORVANE_WRITERS_BUNDLE, codeSplitting: false },
  plugins: [
    {
      name: 'empty-assets',
      resolveId: (id) => (/\?(url|raw|url&inline)$/.test(id) ? `\0asset:${id}` : null),
      load: (id) => (id.startsWith('\0asset:') ? 'export default "";' : null),
    },
  ],
};
