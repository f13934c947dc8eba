import { describe, expect, it, vi } from 'vitest';

const texts = [
  'Please ask Tamsin Quellby to email tamsin@example.org about the lease.',
  'Name: Jonas Weber\nGeburtsdatum: 03.04.1981\nAnbei der Bericht, Jonas',
  'Bonjour, je suis Clémence Dubois et j’habite 12 rue des Lilas, 75011 Paris.',
  'Hej! Ring Anna-Karin Lindqvist på 070-123 45 67 innan fredag.',
];

type Modules = {
  warmup: typeof import('./engine_warmup');
  scrubber: typeof import('./scrubber');
  vault: typeof import('./vault');
  view: typeof import('./view_settings');
};

// A fresh copy of the engine: nothing built or planned yet.
async function freshEngine(): Promise<Modules> {
  vi.resetModules();
  return {
    warmup: await import('./engine_warmup'),
    scrubber: await import('./scrubber'),
    vault: await import('./vault'),
    view: await import('./view_settings'),
  };
}

async function look(m: Modules) {
  const out = [];
  for (const text of texts) {
    const vault = new m.vault.PlaceholderVault('c1');
    const { scrubbed } = await new m.scrubber.Scrubber({ customTerms: [], automaticDetection: true }).scrub(
      text,
      vault,
      m.view.defaultViewSettings,
    );
    out.push([scrubbed, vault.all().map((v) => [v.placeholder, v.original, v.type])]);
  }
  return out;
}

describe('warming the masking engine up ahead of the first send', () => {
  it('the engine finds the same after the warm-up, and in the middle of it, as when it starts cold', async () => {
    const cold = await look(await freshEngine());
    expect(cold[0][0]).toBe('Please ask [TOKEN_1] to email [TOKEN_2] about the lease.');

    const warmed = await freshEngine();
    await warmed.warmup.warmPageMaskingEngine();
    expect(await look(warmed)).toEqual(cold);

    for (const turns of [2, 20]) {
      const midway = await freshEngine();
      const warming = midway.warmup.warmPageMaskingEngine();
      for (let i = 0; i < turns; i++) await new Promise((resolve) => setTimeout(resolve, 0));
      expect(await look(midway), `after ${turns} turns`).toEqual(cold);
      await warming;
      expect(await look(midway)).toEqual(cold);
    }
  });
});
