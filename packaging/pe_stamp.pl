# Sets the time in the header of each Windows program named (the PE
# header's TimeDateStamp) to TIME, in seconds since 1970, and its CheckSum
# to the one that the file then has, computed as the linker computes it:
# the file's 16-bit little-endian words added with end-around carry, the
# CheckSum field counted as zero, plus the file's length. A file that is no
# PE image (a DOS program) is left as it is.
#   perl pe_stamp.pl TIME FILE...
use strict;
use warnings;

my ($time, @files) = @ARGV;
die "usage: perl pe_stamp.pl TIME FILE...\n" unless defined $time && $time =~ /^[0-9]+$/;
die "pe_stamp.pl: $time does not fit a PE header's 32 bits\n" if $time > 0xffffffff;

for my $file (@files) {
    open(my $handle, '+<:raw', $file) or die "pe_stamp.pl: $file: $!\n";
    my $image = do { local $/; <$handle> };
    defined $image or die "pe_stamp.pl: $file: $!\n";
    my $length = length $image;
    next if $length < 64 || substr($image, 0, 2) ne 'MZ';
    my $pe = unpack('V', substr($image, 0x3c, 4));
    # The signature, the file header (20 bytes) and the optional header up
    # to its CheckSum, which is at the same place in PE32 and PE32+.
    my $checksum_at = $pe + 4 + 20 + 64;
    next if $checksum_at + 4 > $length || substr($image, $pe, 4) ne "PE\0\0";

    substr($image, $pe + 8, 4) = pack('V', $time);
    substr($image, $checksum_at, 4) = pack('V', 0);
    my $sum = 0;
    for my $word (unpack('v*', $length % 2 ? "$image\0" : $image)) {
        $sum += $word;
        $sum = ($sum & 0xffff) + ($sum >> 16);
    }
    substr($image, $checksum_at, 4) = pack('V', $sum + $length);

    seek($handle, 0, 0) or die "pe_stamp.pl: $file: $!\n";
    print {$handle} $image or die "pe_stamp.pl: $file: $!\n";
    close($handle) or die "pe_stamp.pl: $file: $!\n";
}
