// The stand-in service for these checks, with its life and start stretched by
// ORVANE_STAND_IN_TIME_SCALE (see tests/lib/time_scale.mjs).
import { startStandIn } from '../../tools/stand-in-service/client.mjs';
import { scaleFor } from '../lib/time_scale.mjs';

export const { scaled } = scaleFor('ORVANE_STAND_IN_TIME_SCALE');

// `lifetime`: the seconds an idle machine needs the service for; the rest as startStandIn takes them.
export const startService = ({ lifetime = 60, ...rest } = {}) =>
  startStandIn({ ...rest, lifetime: scaled(lifetime * 1000) / 1000, startTimeoutMs: scaled(10000) });
