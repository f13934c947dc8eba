// Throughput of the masking engine: collect + applyAndSeal over realistic mixed prose with
// personal data, for texts of 2,000, 16,000 (largest full pipeline) and 40,000 characters
// (reduced pipeline, pattern windows). Run: node bench/kloak.bench.mjs
import { performance } from 'node:perf_hooks';
import { openWebModules } from './lib/web-modules.mjs';

const server = await openWebModules();

try {
  const kloak = await server.load('/web/kloak/index.ts');
  const paragraphs = [
    'Hi team, following up on the lease for the flat. Tenant: Tamsin Quellby, reachable at tamsin.quellby@example.org or +49 30 12345678.',
    'Please wire the deposit to DE89 3704 0044 0532 0130 00 (BIC COBADEFFXXX) before the 3rd; the card on file is 4111 1111 1111 1111.',
    'Her SSN for the background check is 123-45-6789 and the passport no: X1234567 expires next spring.',
    'The viewing is at 221B Baker Street, London NW1 6XE, and the second one at Hauptstraße 5, 10115 Berlin.',
    'We spoke with Dr Ansel Vorlanc from Acme Widgets Ltd about the invoice; he said the sort code 12-34-56 and account 12345678 are right.',
    'Nothing else is needed from you today, thanks for sorting the paperwork so quickly and for keeping everyone in the loop.',
    'Reminder: the quarterly review moves to Thursday, and the meeting notes go to the shared folder once they are final.',
  ];
  const textOf = (length) => {
    let out = '';
    for (let i = 0; out.length < length; i++) out += `${paragraphs[i % paragraphs.length]}\n`;
    return out.slice(0, length);
  };

  const scrubOnce = (text) => {
    const vault = new kloak.PlaceholderVault('bench');
    const publicLit = kloak.isPublicLiterature(text);
    const findings = kloak
      .collect(text, vault, kloak.defaultViewSettings)
      .filter((f) => kloak.acceptFinding(f, { publicLit }));
    return kloak.applyAndSeal(text, findings, vault, kloak.defaultViewSettings);
  };

  console.log('kloak collect + applyAndSeal');
  for (const length of [2_000, 16_000, 40_000]) {
    const text = textOf(length);
    for (let i = 0; i < 3; i++) scrubOnce(text);
    const runs = Math.max(5, Math.round(200_000 / length));
    const started = performance.now();
    let mappings = 0;
    for (let i = 0; i < runs; i++) mappings = scrubOnce(text).mappings.length;
    const ms = (performance.now() - started) / runs;
    const perSecond = Math.round((length / ms) * 1000);
    console.log(
      `${String(length).padStart(6)} chars: ${ms.toFixed(2).padStart(8)} ms/scrub, ${perSecond.toLocaleString('en-US')} chars/s, ${mappings} mappings`,
    );
  }
} finally {
  await server.close();
}
