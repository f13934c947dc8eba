# Sourced by the web builds: digests that say whether a build is the build of the current inputs.
# Inputs and output are compared by content, never by time.

# Names and contents of the files below, one digest.
digest_of() {
  find "$@" -type f ! -name '*.test.ts' ! -name '*.test.tsx' -print0 2>/dev/null \
    | sort -z | xargs -0 -r sha256sum | sha256sum | cut -d' ' -f1
}

# What the build reads: the client's sources, the tool configuration, the installed packages
# (by their lock), the PDF writer's fonts and the build settings Vite takes from the environment.
inputs_digest() {
  { digest_of web vite.config.ts tsconfig.json package.json package-lock.json \
      /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
      /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    env | grep -E '^(VITE_|NODE_ENV=)' | sort || true; } | sha256sum | cut -d' ' -f1
}
