// Anchor of the velqor-proto library; the generated protocol code is added
// beside it by the build.
