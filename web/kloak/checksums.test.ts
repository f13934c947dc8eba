import { describe, expect, it } from 'vitest';
import { cardNumberValid, ibanValid, luhnValid } from './checksums';

describe('luhnValid', () => {
  it.each([
    ['4111 1111 1111 1111', true],
    ['4111 1111 1111 1112', false],
    ['378282246310005', true],
    ['411111111111', false], // 12 digits: too short
    ['41111111111111111111', false], // 20 digits: too long
    ['', false],
  ])('%s -> %s', (text, valid) => expect(luhnValid(text)).toBe(valid));
});

describe('cardNumberValid', () => {
  // Every number but the first refusal passes Luhn, so a refusal there is the issuer rule's.
  it.each([
    ['16 digits pass with any prefix', '9999 9999 9999 9995', true, true],
    ['16 digits failing Luhn', '9999 9999 9999 9999', false, false],
    ['15 digits starting 37', '378282246310005', true, true],
    ['15 digits starting 99', '999999999999994', true, false],
    ['14 digits starting 36', '36000000000008', true, true],
    ['14 digits starting 40', '40000000000002', true, false],
    ['13 digits starting 4', '4222222222222', true, true],
    ['19 digits starting 4', '4000000000000000006', true, true],
    ['19 digits starting 3', '3000000000000000007', true, false],
    ['17 digits starting 6011', '60110000000000001', true, true],
    ['18 digits starting 62', '620000000000000005', true, true],
  ])('%s', (_name, text, luhn, valid) => {
    expect(luhnValid(text)).toBe(luhn);
    expect(cardNumberValid(text)).toBe(valid);
  });
});

describe('ibanValid', () => {
  it.each([
    ['DE89 3704 0044 0532 0130 00', true],
    ['de89370400440532013000', true],
    ['GB82 WEST 1234 5698 7654 32', true],
    ['DE89 3704 0044 0532 0130 01', false],
    ['DE8937040044', false], // too short for the shape
    ['1289370400440532013000', false],
  ])('%s -> %s', (text, valid) => expect(ibanValid(text)).toBe(valid));
});
