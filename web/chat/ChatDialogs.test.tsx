// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { DirectConsentDialog, KeepChatDialog, KloakConsentDialog } from './ChatDialogs';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function render(node: React.ReactNode) {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(node));
  return host;
}

describe('chat dialogs', () => {
  it('the Kloak consent dialog names the model and its vendor and reports the choice', () => {
    const onContinue = vi.fn();
    const onUseOrvane = vi.fn();
    const host = render(<KloakConsentDialog model="gpt_default" onContinue={onContinue} onUseOrvane={onUseOrvane} />);
    expect(host.querySelector('h2')!.textContent).toBe('Use GPT with Kloak protection?');
    expect(host.textContent).toContain('will be sent to OpenAI after Orvane replaces personal data it detects.');
    const [instead, cont] = [...host.querySelectorAll('button')];
    expect(cont.textContent).toBe('Continue with GPT');
    act(() => instead.click());
    expect(onUseOrvane).toHaveBeenCalledOnce();
    expect(onContinue).not.toHaveBeenCalled();
  });

  it.each([
    {
      withPhoto: false,
      body: 'Your message and the conversation context needed to answer it will be sent to xAI. Kloak Chat is not being used for this request.',
    },
    {
      withPhoto: true,
      body: 'Your image, message, and the conversation context needed to answer it will be sent to xAI. The image is sent as-is. Kloak Chat is not being used for this request.',
    },
  ])(
    'the Direct consent dialog with a photo $withPhoto names the model and reports "for good"',
    ({ withPhoto, body }) => {
      const confirmed: boolean[] = [];
      const onCancel = vi.fn();
      const host = render(
        <DirectConsentDialog
          model="grok_default"
          withPhoto={withPhoto}
          onConfirm={(g) => confirmed.push(g)}
          onCancel={onCancel}
        />,
      );
      expect(host.querySelector('h2')!.textContent).toBe('Use Grok for this Direct Chat request?');
      expect(host.querySelector('.or-body')!.textContent).toBe(body);
      const button = (text: string) => [...host.querySelectorAll('button')].find((b) => b.textContent === text)!;
      expect(document.activeElement).toBe(button('Use Grok'));
      act(() => button('Use Grok').click());
      act(() => host.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
      expect(host.querySelector('label')!.textContent).toContain("Don't show this again");
      act(() => button('Use Grok').click());
      expect(confirmed).toEqual([false, true]);
      act(() => button('Cancel').click());
      expect(onCancel).toHaveBeenCalledOnce();
    },
  );

  it('Keep Chat reports keeping', () => {
    const onKeep = vi.fn();
    const host = render(<KeepChatDialog onKeep={onKeep} onCancel={() => undefined} />);
    expect(host.querySelector('h2')!.textContent).toBe('Keep this Kloak Chat?');
    // One primary button, Keep Chat; Cancel is the quiet one.
    expect([...host.querySelectorAll('button')].map((b) => [b.textContent, b.className])).toEqual([
      ['Cancel', 'ghost'],
      ['Keep Chat', 'or-go'],
    ]);
    act(() => [...host.querySelectorAll('button')].find((b) => b.textContent === 'Keep Chat')!.click());
    expect(onKeep).toHaveBeenCalledOnce();
  });
});
