import { describe, expect, it } from 'vitest';
import samples from '../../tests/web_messages/native_events.json';
import { WEB_MESSAGE_FIELDS, parseWebMessage, type FieldSpec } from './native_events';

// The host's table (src/host_base/web_message_types.h) is checked against the same samples by
// tests/web_messages/web_messages_test.cpp, so the two tables agree through them.
type Sample = { fields: Record<string, FieldSpec>; sample: Record<string, unknown> };
const rows = Object.entries(samples as Record<string, Sample>);

describe('the native-events table', () => {
  it('has the types of the samples', () => {
    expect(Object.keys(WEB_MESSAGE_FIELDS).sort()).toEqual(rows.map(([type]) => type).sort());
  });

  it.each(rows)('%s: fields, kinds and values as in the samples', (type, { fields }) => {
    const ours = WEB_MESSAGE_FIELDS[type as keyof typeof WEB_MESSAGE_FIELDS] as Record<string, FieldSpec>;
    const normalised = Object.fromEntries(
      Object.entries(ours).map(([name, spec]) => [
        name,
        'values' in spec ? { ...spec, values: [...spec.values!] } : spec,
      ]),
    );
    expect(normalised).toEqual(fields);
  });

  it.each(rows)('%s: the sample parses to itself', (_type, { sample }) => {
    expect(parseWebMessage(sample)).toEqual(sample);
  });
});

describe('parseWebMessage', () => {
  it.each([
    ['not an object', ['menu']],
    ['null', null],
    ['a text', 'menu'],
    ['no type', { id: 'settings' }],
    ['a type that is not a text', { type: 5, id: 'settings' }],
    ['an unknown type', { type: 'Menu', id: 'settings' }],
    ['an inherited name as type', { type: 'toString' }],
    ['a missing field', { type: 'menu' }],
    ['a menu id the page does not know', { type: 'menu', id: 'lock' }],
    ['a dictation kind the page does not know', { type: 'dictation', kind: 'finished', text: '' }],
    ['a dictation text that is null', { type: 'dictation', kind: 'final', text: null }],
    ['a version that is a number', { type: 'update-ready', version: 1, canInstall: true }],
    ['canInstall as a text', { type: 'update-ready', version: null, canInstall: 'true' }],
    ['a result that is not an object', { type: 'update-checked', result: 'ready' }],
    ['a result that is an array', { type: 'update-checked', result: [] }],
  ])('refuses %s', (_what, detail) => {
    expect(parseWebMessage(detail)).toBeNull();
  });

  it('keeps only the fields of the type', () => {
    expect(parseWebMessage({ type: 'reminder-response', id: 'r1' })).toEqual({ type: 'reminder-response' });
    expect(parseWebMessage({ type: 'menu', id: 'attach', extra: true })).toEqual({ type: 'menu', id: 'attach' });
  });
});
